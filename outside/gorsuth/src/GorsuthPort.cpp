/*
 * Holds the state of one port and turns the exported calls into changes of it. Callers' threads
 * change the shared fields under m_mutex and notify m_wake where a waiting decoding thread may
 * have to act; that thread is started by Play and joined by Stop. The source goes from none to
 * stream or file and back to none on closing, and most calls check it first. A refused call
 * records its error through Fail.
 */
#include "GorsuthPort.h"

#include <algorithm>
#include <cstring>

#include "Picture.h"


// Stop comes before the lock: joining with m_mutex held would block for good if the decoding
// thread needed it to finish. Once joined, that thread can no longer use the clip or the frames
// freed here.
GorsuthPort::~GorsuthPort() {
  Stop();
  std::lock_guard<std::mutex> lock(m_mutex);
  m_clip.Close();
  av_frame_free(&m_last);
  av_frame_free(&m_converted);
}

// Returns false so that a caller can record an error and leave in one statement, also as the right
// side of ||. The number stays after a later success, so it means something only right after a
// failed call.
bool GorsuthPort::Fail(int32_t error) {
  m_error = error;
  return false;
}

bool GorsuthPort::SetOpenMode(int32_t mode) {
  if (mode != DB33_TUVESK_STREAM_REALTIME && mode != DB33_TUVESK_STREAM_FILE) return Fail(DB33_TUVESK_ERR_PARAM);
  std::lock_guard<std::mutex> lock(m_mutex);
  m_openMode = mode;
  return true;
}

bool GorsuthPort::OpenStream(const uint8_t* head, uint32_t headSize, uint32_t bufferSize) {
  // The head must fit in the empty buffer whole: 1001 bytes of head for a buffer of 1000 are
  // refused.
  if (bufferSize == 0 || headSize > bufferSize) return Fail(DB33_TUVESK_ERR_PARAM);
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_source != Source::kNone) return Fail(DB33_TUVESK_ERR_ORDER);
  m_input.SetCapacity(bufferSize);
  m_input.Clear();
  if (head != nullptr && headSize > 0) m_input.Write(head, headSize);
  m_source = Source::kStream;
  return true;
}

bool GorsuthPort::Input(const uint8_t* data, uint32_t length) {
  if (data == nullptr && length > 0) return Fail(DB33_TUVESK_ERR_PARAM);
  {
    // The lock covers the check of the source only; the data is written without m_mutex held.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_source != Source::kStream) return Fail(DB33_TUVESK_ERR_ORDER);
  }
  return m_input.Write(data, length) || Fail(DB33_TUVESK_ERR_BUF_OVER);
}

bool GorsuthPort::CloseStream() {
  Stop();
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_source != Source::kStream) return Fail(DB33_TUVESK_ERR_ORDER);
  m_clip.Close();
  m_input.Clear();
  m_source = Source::kNone;
  return true;
}

bool GorsuthPort::ResetBuffer() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_source != Source::kStream) return Fail(DB33_TUVESK_ERR_ORDER);
  m_input.Clear();
  // The demuxer may hold the start of a packet whose rest was never input:
  // read on, it would take the next stream's first bytes for that rest.
  m_inputReset = true;
  m_input.Interrupt();
  return true;
}

bool GorsuthPort::OpenFile(const char* name) {
  if (name == nullptr || *name == '\0') return Fail(DB33_TUVESK_ERR_PARAM);
  // The file is opened here only to check that it holds video and to read its length, then closed
  // again. This runs before the lock is taken, as probing can be slow.
  AVFormatContext* probe = nullptr;
  if (avformat_open_input(&probe, name, nullptr, nullptr) < 0) return Fail(DB33_TUVESK_ERR_OPEN_FILE);
  const bool found = avformat_find_stream_info(probe, nullptr) >= 0 &&
                     av_find_best_stream(probe, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) >= 0;
  // FFmpeg counts the duration in microseconds: 12345678 becomes 12345 ms, which FileSeconds gives
  // as 12.
  const int64_t duration = probe->duration != AV_NOPTS_VALUE ? probe->duration / 1000 : 0;
  avformat_close_input(&probe);
  if (!found) return Fail(DB33_TUVESK_ERR_OPEN_FILE);
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_source != Source::kNone) return Fail(DB33_TUVESK_ERR_ORDER);
  m_fileName = name;
  m_durationMs = duration;
  m_source = Source::kFile;
  return true;
}

bool GorsuthPort::CloseFile() {
  Stop();
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_source != Source::kFile) return Fail(DB33_TUVESK_ERR_ORDER);
  m_clip.Close();
  m_source = Source::kNone;
  m_fileName.clear();
  m_durationMs = 0;
  return true;
}

uint32_t GorsuthPort::FileSeconds() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return static_cast<uint32_t>(m_durationMs / 1000);
}

bool GorsuthPort::SetPlayedMs(uint32_t ms) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_source != Source::kFile) return Fail(DB33_TUVESK_ERR_ORDER);
    if (ms > m_durationMs) return Fail(DB33_TUVESK_ERR_PARAM);
    // Only notes the target; the call returns without waiting for the new position.
    m_seekMs = ms;
  }
  m_wake.notify_all();
  return true;
}

// On a running port this only sets the window and goes back to normal speed and forward direction;
// a thread is started only when there is none.
bool GorsuthPort::Play(uint32_t window) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_source == Source::kNone) return Fail(DB33_TUVESK_ERR_ORDER);
    m_window = window;
    m_speed = 1.0;
    m_reverse = false;
  }
  m_wake.notify_all();
  if (!m_thread.joinable()) {
    // Stop leaves m_stopping set and the input interrupted. Both are undone before the new thread
    // exists, so it does not start with the old stop in force.
    m_stopping = false;
    m_inputReset = false;
    m_input.Resume();
    m_thread = std::thread(&GorsuthPort::Run, this);
  }
  return true;
}

// The flag is set before the wake-ups, so a thread woken by them sees it. Callers must not hold
// m_mutex here. With no thread running there is nothing to join, so a repeated stop returns at
// once.
void GorsuthPort::Stop() {
  m_stopping = true;
  m_input.Interrupt();
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

bool GorsuthPort::Refresh() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_last == nullptr || m_window == 0) return Fail(DB33_TUVESK_ERR_NO_PICTURE);
  WindowPainter painter;
  return painter.Draw(m_window, m_last, m_part) || Fail(DB33_TUVESK_ERR_ORDER);
}

bool GorsuthPort::SetShownPart(const ShownPart& part) {
  // The part must lie within the picture and not be empty: 2500, 0, 7500, 10000 is the middle half
  // of the width, while equal left and right are refused.
  if (part.left < 0 || part.top < 0 || part.right > ShownPart::kWhole || part.bottom > ShownPart::kWhole ||
      part.right <= part.left || part.bottom <= part.top)
    return Fail(DB33_TUVESK_ERR_PARAM);
  std::lock_guard<std::mutex> lock(m_mutex);
  m_part = part;
  return true;
}

bool GorsuthPort::ChangeSpeed(bool faster) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_source == Source::kNone) return Fail(DB33_TUVESK_ERR_ORDER);
  // Four steps lead from 1 to 16. A fifth would give 32, which is refused, and m_speed stays 16.
  // Powers of two are exact in a double, so stepping back reaches exactly 1.
  const double speed = faster ? m_speed * 2 : m_speed / 2;
  if (speed > 16.0 || speed < 1.0 / 16) return Fail(DB33_TUVESK_ERR_PARAM);
  m_speed = speed;
  return true;
}

bool GorsuthPort::Reverse() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_source != Source::kFile) return Fail(DB33_TUVESK_ERR_UNSUPPORTED);
    m_reverse = true;
  }
  m_wake.notify_all();
  return true;
}

bool GorsuthPort::StepFrame(bool forward) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_source != Source::kFile) return Fail(DB33_TUVESK_ERR_UNSUPPORTED);
    m_paused = true;
    // Steps are queued, not merged into a flag, so quick calls in a row each keep their own
    // direction and order.
    m_steps.push_back(forward);
  }
  m_wake.notify_all();
  return true;
}

bool GorsuthPort::Pause(bool pause) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_source == Source::kNone) return Fail(DB33_TUVESK_ERR_ORDER);
    m_paused = pause;
  }
  m_wake.notify_all();
  return true;
}

void GorsuthPort::SetDecodeCallback(DB33_DECODE_CALLBACK callback, void* user) {
  // Function and user pointer change under one lock, so a reader holding it never sees one
  // callback with another's user pointer.
  std::lock_guard<std::mutex> lock(m_mutex);
  m_decodeCallback = callback;
  m_decodeUser = user;
}

void GorsuthPort::SetPlanesCallback(DB33_PLANES_CALLBACK callback, void* user) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_planesCallback = callback;
  m_planesUser = user;
}

void GorsuthPort::SetBandCallback(DB33_BAND_CALLBACK callback, void* user) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bandCallback = callback;
  m_bandUser = user;
}

void GorsuthPort::SetDropCallback(DB33_DROP_CALLBACK callback, void* user) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_dropCallback = callback;
  m_dropUser = user;
}

void GorsuthPort::SetFileRefCallback(DB33_FILE_REF_CALLBACK callback, void* user) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_fileRefCallback = callback;
  m_fileRefUser = user;
}

bool GorsuthPort::PictureSize(int32_t* width, int32_t* height) {
  if (width == nullptr || height == nullptr) return Fail(DB33_TUVESK_ERR_PARAM);
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_last == nullptr) return Fail(DB33_TUVESK_ERR_NO_PICTURE);
  *width = m_last->width;
  *height = m_last->height;
  return true;
}

bool GorsuthPort::Picture(bool bmp, uint8_t* buffer, uint32_t size, uint32_t* length) {
  if (buffer == nullptr || length == nullptr) return Fail(DB33_TUVESK_ERR_PARAM);
  std::vector<uint8_t> image;
  {
    // The lock is held while encoding so that m_last is not replaced meanwhile. The size check and
    // the copy need only the local image.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_last == nullptr) return Fail(DB33_TUVESK_ERR_NO_PICTURE);
    if (!(bmp ? picture::ToBmp(m_last, image) : picture::ToJpeg(m_last, image))) return Fail(DB33_TUVESK_ERR_ENCODE);
  }
  if (image.size() > size) return Fail(DB33_TUVESK_ERR_BUF_SMALL);
  std::memcpy(buffer, image.data(), image.size());
  *length = static_cast<uint32_t>(image.size());
  return true;
}

bool GorsuthPort::StartClip(const char* name) {
  if (name == nullptr || *name == '\0') return Fail(DB33_TUVESK_ERR_PARAM);
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_source == Source::kNone) return Fail(DB33_TUVESK_ERR_ORDER);
  // Opening first closes a clip that is still being written, so a second start ends the earlier
  // file.
  if (!m_clip.Open(name)) return Fail(DB33_TUVESK_ERR_WRITE);
  m_clipFresh = true;
  return true;
}

bool GorsuthPort::StopClip() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_clip.IsOpen()) return Fail(DB33_TUVESK_ERR_ORDER);
  // Close is false when no key frame came since the start or a write failed; the clip is ended in
  // either case.
  return m_clip.Close() || Fail(DB33_TUVESK_ERR_WRITE);
}
