#include "CAudioCap.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "MakeDirs.h"
#include "TalkText.h"
#include "winapi/winbase.h"

using talk::Format;
using talk::Gbk;

namespace {

// A device name becomes part of a file name only: no separator and no
// parent step survives in it.
std::string SafeName(std::string name) {
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c >= 0x81 && i + 1 < name.size()) {
      ++i;  // a two-byte GBK character, whose second byte may look like "\"
    } else if (c == '/' || c == '\\') {
      name[i] = '_';
    }
  }
  for (size_t at = name.find(".."); at != std::string::npos; at = name.find("..", at)) name.replace(at, 2, "__");
  return name;
}

// The longest file name the file systems take, and the room a repeated
// name's "-999" takes before ".wav".
constexpr size_t kNameMax = 255;
constexpr size_t kRepeatRoom = 4;

// A GBK text cut to at most `bytes` bytes, at a whole character.
std::string CutGbk(const std::string& text, size_t bytes) {
  size_t end = 0;
  while (end < text.size()) {
    const size_t width = static_cast<unsigned char>(text[end]) >= 0x81 && end + 1 < text.size() ? 2 : 1;
    if (end + width > bytes) break;
    end += width;
  }
  return text.substr(0, end);
}

struct WavFormat {
  const char* codec;
  uint16_t tag;
  uint16_t bits;
};

// Codecs a WAV head can describe; the others are written as they arrive.
const WavFormat kWavFormats[] = {{"PCM", 1, 16}, {"G711A", 6, 8}, {"G711U", 7, 8}};

const WavFormat* WavFormatOf(const std::string& codec) {
  for (const auto& format : kWavFormats) {
    if (codec == format.codec) return &format;
  }
  return nullptr;
}

void Put(unsigned char* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

constexpr uint32_t kHeadSize = 44;

void WriteHead(int fd, const WavFormat& format, uint32_t dataBytes) {
  const uint32_t rate = 8000;
  unsigned char head[kHeadSize];
  std::memcpy(head, "RIFF", 4);
  Put(head + 4, 36 + dataBytes, 4);
  std::memcpy(head + 8, "WAVEfmt ", 8);
  Put(head + 16, 16, 4);
  Put(head + 20, format.tag, 2);
  Put(head + 22, 1, 2);
  Put(head + 24, rate, 4);
  Put(head + 28, rate * format.bits / 8, 4);
  Put(head + 32, format.bits / 8, 2);
  Put(head + 34, format.bits, 2);
  std::memcpy(head + 36, "data", 4);
  Put(head + 40, dataBytes, 4);
  // A head that cannot be written leaves the audio as it is.
  (void)!pwrite(fd, head, sizeof head, 0);
}

}  // namespace

void CAudioCap::Init(const std::string& folder, const std::string& deviceName, const std::string& codecName) {
  std::lock_guard<std::mutex> hold(m_lock);
  // Hosts name folders with either separator; here both mean "/".
  m_folder = folder;
  for (char& c : m_folder) {
    if (c == '\\') c = '/';
  }
  m_device = deviceName;
  m_codec = codecName;
  if (folder.empty() || deviceName.empty()) {
    TALK_LOG(MIRREL_ERROR, "CAudioCap::Init", Gbk("初始化AudioCap失败，保存路径名称为空或设备名称为空！"));
  }
  if (!m_folder.empty() && !talk::MakeDirs(m_folder)) {
    const int error = errno;
    if (error == EACCES) {
      TALK_LOG(MIRREL_ERROR, "CAudioCap::Init", Format("对讲录音路径:%s,文件夹无写入权限！", m_folder.c_str()));
    } else if (error != EEXIST) {
      TALK_LOG(MIRREL_ERROR, "CAudioCap::Init", Format("对讲录音路径:%s,创建文件失败:错误码:%d", m_folder.c_str(), error));
    }
  }
  BuildName();
}

void CAudioCap::BuildName() {
  std::string folder = m_folder;
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  const long tick = static_cast<int32_t>(GetTickCount());
  const std::string tail = "_" + std::to_string(tick) + "(" + m_codec + ").wav";
  // A device name too long for a file name is cut, so that the recording
  // the user asked for is written rather than lost without a word.
  const size_t room = kNameMax - kRepeatRoom > tail.size() ? kNameMax - kRepeatRoom - tail.size() : 0;
  m_path = folder + CutGbk(SafeName(m_device), room) + tail;
}

bool CAudioCap::Open() {
  std::lock_guard<std::mutex> hold(m_lock);
  return OpenLocked();
}

bool CAudioCap::OpenLocked() {
  CloseLocked();
  // A file of that name is never replaced: the recording takes the next free name.
  const std::string base = m_path.substr(0, m_path.size() - 4);
  for (int n = 0; n < 1000; ++n) {
    const std::string path = n == 0 ? m_path : base + "-" + std::to_string(n) + ".wav";
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (m_fd >= 0) {
      m_path = path;
      break;
    }
    if (errno != EEXIST) break;
  }
  if (m_fd < 0) return false;
  m_written = 0;
  m_open = true;
  if (const WavFormat* format = WavFormatOf(m_codec)) {
    WriteHead(m_fd, *format, 0);
    lseek(m_fd, kHeadSize, SEEK_SET);
  }
  return true;
}

void CAudioCap::Write(const void* data, int length) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (data == nullptr || length <= 0 || !m_open) return;
  const ssize_t n = ::write(m_fd, data, static_cast<size_t>(length));
  if (n > 0) m_written += static_cast<uint32_t>(n);
  if (m_written > m_rollOver) {
    CloseLocked();
    BuildName();
    OpenLocked();
  }
}

void CAudioCap::Close() {
  std::lock_guard<std::mutex> hold(m_lock);
  CloseLocked();
}

void CAudioCap::CloseLocked() {
  if (m_fd < 0) return;
  if (const WavFormat* format = WavFormatOf(m_codec)) WriteHead(m_fd, *format, m_written);
  ::close(m_fd);
  m_fd = -1;
  m_open = false;
  m_written = 0;
}

std::string CAudioCap::FilePath() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_path;
}
