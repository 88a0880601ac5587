/*
 * Streams one recording from a plug-in into a file and posts its progress, or hands a tool request
 * over and posts the start result. The constructor posts Run to the task's own thread, which
 * creates the plug-in object and starts the query. Media then comes back through DataCallBack,
 * which finds the task by its handle, and OnData writes it and derives a percentage from the time
 * stamps that PtsOf reads. m_ended is shared by both paths: whoever sets it first sends the final
 * progress, and data after that is ignored.
 */
#include "CDownloadTask.h"

#include <algorithm>
#include <cstring>

#include "WorkerResults.h"
#include "protocol/WorkResultMsg.h"
#include "mirrel/mirrel.h"
#include "plugin/CallbackUserTable.h"

#define DOWNLOAD_LOG(level, where, fmt, ...) \
  mirrel_write(level, "Vellicor", "<%d>\t<%s>," fmt, __LINE__, where __VA_OPT__(, ) __VA_ARGS__)

using DownloadTable = CallbackUserTable<CDownloadTask>;

namespace {

constexpr int kFailed = -1;
constexpr int kFinished = 100;
constexpr int kStreamDownload = 1;  // the request type of a download into a file
// The notice code of a stream that reached the end of its span.
constexpr int32_t kNoticeStreamEnd = 3;
constexpr int kTsPacket = 188;

}  // namespace

// The span is at least 1 because OnData divides by it. The plug-in's callbacks carry an int, so
// they are given a table handle instead of a pointer.
CDownloadTask::CDownloadTask(const RECORD_DOWNLOAD_INFO& info, std::string path, CPluginSet& plugins, HWND debugWnd)
    : m_rowId(info.rowId),
      m_resultWnd(info.resultWnd),
      m_path(std::move(path)),
      m_maxBytes(info.maxFileSize),
      m_span(std::max(1, info.camera.value228 - info.camera.value224)),
      m_plugins(plugins),
      m_handle(DownloadTable::Add(this)) {
  m_thread.Post([this, info, debugWnd] { Run(info, debugWnd); });
}

CDownloadTask::~CDownloadTask() {
  // The object is stopped and destroyed on the thread where Run made it. m_host is set whenever
  // m_object is not null.
  m_thread.Post([this] {
    if (m_object != nullptr) {
      m_object->Fun_PlayBack_StopQuery();
      m_host->Destroy(m_object);
    }
    m_object = nullptr;
  });
  DownloadTable::Remove(m_handle);
}

void CDownloadTask::MsgCallBack(int, int, const char*, int) {}

void CDownloadTask::DataCallBack(int type, const void* data, int len, int user) {
  DownloadTable::With(user, [&](CDownloadTask& task) { task.OnData(type, data, len); });
}

void CDownloadTask::Run(const RECORD_DOWNLOAD_INFO& info, HWND debugWnd) {
  const char* where = "CDownloadTask::Run";
  CPluginHost& host = m_plugins.For(info.platformKind);
  const int type = info.camera.requestType;
  if (type == kStreamDownload) {
    std::lock_guard<std::mutex> hold(m_fileLock);
    m_file.open(m_path, std::ios::binary | std::ios::trunc);
    if (!m_file) {
      DOWNLOAD_LOG(5, where, "Download %d: %s cannot be written", m_rowId, m_path.c_str());
      m_ended = true;
      Progress(kFailed);
      return;
    }
  }
  // Without an object, result keeps PLUGIN_ERR_STATE and is reported below like a failed start.
  m_object = host.Ready() ? host.Create() : nullptr;
  int result = PLUGIN_ERR_STATE;
  if (m_object != nullptr) {
    m_host = &host;
    m_object->Fun_SetMsgCallBack(MsgCallBack, m_handle);
    m_object->Fun_SetDataCallBack(DataCallBack, m_handle);
    m_object->Fun_SetPlayTimeCallBack(nullptr);
    m_object->Fun_SetDebugWnd(debugWnd);
    PLAYBACK_CAMERA_INFO camera = info.camera;
    result = m_object->Fun_PlayBack_StartQuery(&camera);
  }
  DOWNLOAD_LOG(3, where, "Download %d of type %d: %d", m_rowId, type, result);
  if (type != kStreamDownload) {
    PostMessageA(m_resultWnd, WM_DOWNLOAD_TOOL_RESULT, static_cast<WPARAM>(m_rowId), result);
    return;
  }
  // The stream may already have ended through OnData while the query started; the exchange keeps a
  // second final progress from being sent.
  if (result != 0 && !m_ended.exchange(true)) Progress(kFailed);
}

void CDownloadTask::Progress(int percent) {
  PostMessageA(m_resultWnd, WM_DOWNLOAD_PROGRESS, static_cast<WPARAM>(m_rowId), percent);
}

void CDownloadTask::OnData(int type, const void* data, int len) {
  if (data == nullptr || len <= 0 || m_ended) return;
  if (type == PLUGIN_DATA_NOTICE) {
    int32_t code = 0;
    // A notice shorter than four bytes leaves the code at 0, which counts as a failure.
    if (len >= 4) std::memcpy(&code, data, sizeof code);
    std::lock_guard<std::mutex> hold(m_fileLock);
    m_file.close();
    if (!m_ended.exchange(true)) Progress(code == kNoticeStreamEnd ? kFinished : kFailed);
    return;
  }
  if (type != PLUGIN_DATA_MEDIA) return;
  std::lock_guard<std::mutex> hold(m_fileLock);
  // A block that would pass the limit is left out whole, so the file may end a little short of it:
  // with a limit of 1000 and 900 written, a block of 188 ends the download at 900.
  if (m_maxBytes > 0 && m_written + len > m_maxBytes) {
    // The file is as large as it may be: what it holds is the download.
    m_file.close();
    if (!m_ended.exchange(true)) Progress(kFinished);
    return;
  }
  m_file.write(static_cast<const char*>(data), len);
  m_written += len;
  const int64_t pts = PtsOf(static_cast<const unsigned char*>(data), len);
  if (pts < 0) return;
  if (m_firstPts < 0) m_firstPts = pts;
  // With a span of 200 s, a stamp 50 s after the first gives 25. The cap of 99 leaves 100 to the
  // end of the download, and a stamp before the first gives 0.
  const int percent = static_cast<int>(std::clamp<int64_t>((pts - m_firstPts) * 100 / m_span, 0, 99));
  if (percent == m_percent) return;
  m_percent = percent;
  Progress(percent);
}

// Packets are counted from the start of the block, without searching for the sync byte, so a block
// that begins inside a packet gives -1.
int64_t CDownloadTask::PtsOf(const unsigned char* data, int length) {
  for (int at = 0; at + kTsPacket <= length; at += kTsPacket) {
    const unsigned char* p = data + at;
    if (p[0] != 0x47 || (p[1] & 0x40) == 0) continue;  // no packet start, or no unit start
    int offset = 4;
    const int control = (p[3] >> 4) & 3;
    if (control == 0 || control == 2) continue;  // no payload
    // The adaptation field is its length byte plus that many bytes: a length of 7 puts the payload
    // at 4 + 1 + 7 = 12.
    if (control == 3) offset += 1 + p[4];
    if (offset + 14 > kTsPacket) continue;
    const unsigned char* pes = p + offset;
    if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1 || (pes[3] & 0xF0) != 0xE0 || (pes[7] & 0x80) == 0) continue;
    // The 33 bits lie in pieces of 3, 8, 7, 8 and 7 with marker bits between them, which the masks
    // and the last shift drop. Bytes 21 00 05 BF 21 (hex) give 65536 + 24448 + 16 = 90000, one
    // second at 90 kHz.
    const int64_t pts = (static_cast<int64_t>(pes[9] & 0x0E) << 29) | (static_cast<int64_t>(pes[10]) << 22) |
                        (static_cast<int64_t>(pes[11] & 0xFE) << 14) | (static_cast<int64_t>(pes[12]) << 7) |
                        (pes[13] >> 1);
    return pts / 90000;
  }
  return -1;
}
