#include "CCellVideo.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include "PortPicture.h"
#include "gorsuth/gorsuth.h"
#include "mirrel/mirrel.h"
#include "winapi/DcPixels.h"

#define VIDEO_LOG(level, fmt, ...) \
  mirrel_write(level, "Vellicor", "<%d>\t<%s>," fmt, __LINE__, "CCellVideo" __VA_OPT__(, ) __VA_ARGS__)

namespace {

// A few seconds of a high-rate live stream.
constexpr uint32_t kInputBuffer = 8u << 20;
// Pictures kept while held: what a stream delivers between the pause asked
// for and the server's stop, with room to spare. Later ones are not kept.
constexpr size_t kKeptPictures = 50;

// Whether the stream bytes hold the start of a key picture (or of the
// parameter sets before it) of H.264 or H.265: a start code and its unit type.
bool HoldsKeyFrame(const uint8_t* bytes, int length) {
  for (int i = 0; i + 3 < length; ++i) {
    if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 1) continue;
    const uint8_t header = bytes[i + 3];
    const int avc = header & 0x1F;
    const int hevc = (header >> 1) & 0x3F;
    if ((header & 0x80) == 0 && (avc == 5 || avc == 7 || (hevc >= 16 && hevc <= 21) || hevc == 32 || hevc == 33))
      return true;
  }
  return false;
}

}  // namespace

CCellVideo::~CCellVideo() {
  Close();
  if (m_scaler != nullptr) sws_freeContext(m_scaler);
}

void CCellVideo::SetPictureSizeHandler(std::function<void(int, int)> handler) {
  std::lock_guard<std::mutex> hold(m_drawLock);
  m_onSize = std::move(handler);
}

bool CCellVideo::Open(HWND videoWnd, uint32_t delayLimitMs, std::chrono::steady_clock::time_point begun) {
  Close();
  {
    // A new stream starts with its whole picture.
    std::lock_guard<std::mutex> hold(m_drawLock);
    m_zoom.Reset();
  }
  m_begun = begun;
  m_firstData = m_firstKey = m_firstDecoded = 0;
  m_firstDrawn = false;
  Hold(false);
  ForgetShown();
  {
    std::lock_guard<std::mutex> hold(m_holdLock);
    m_lastDecoded = -1;
    m_stampShift = 0;
  }
  bool drawsAsItComes;
  {
    // A cell that keeps no picture it showed draws each as it is decoded.
    std::lock_guard<std::mutex> hold(m_holdLock);
    drawsAsItComes = m_shownKept == 0;
  }
  int32_t port = -1;
  if (DB33_Tuvesk_GetPort(&port) == 0) return false;
  if (DB33_Tuvesk_SetStreamOpenMode(port, DB33_TUVESK_STREAM_REALTIME) == 0 ||
      DB33_Tuvesk_OpenStream(port, nullptr, 0, kInputBuffer) == 0 ||
      DB33_Tuvesk_SetDelayLimit(port, delayLimitMs) == 0 ||
      DB33_Tuvesk_SetDropCallBack(port, OnDropped, this) == 0 ||
      DB33_Tuvesk_SetDecPlanesCallBack(port, OnDecoded, this) == 0 ||
      (drawsAsItComes && DB33_Tuvesk_SetDecBandCallBack(port, OnBand, this) == 0) || DB33_Tuvesk_Play(port, 0) == 0) {
    VIDEO_LOG(5, "Player port %d cannot open: %d", port, DB33_Tuvesk_GetLastError(port));
    DB33_Tuvesk_CloseStream(port);
    DB33_Tuvesk_FreePort(port);
    return false;
  }
  {
    std::lock_guard<std::mutex> hold(m_drawLock);
    m_width = m_height = 0;
    m_wnd = videoWnd;
  }
  m_port = port;
  m_dropped = 0;
  std::lock_guard<std::mutex> hold(m_recentLock);
  m_recent.clear();
  m_recentSize = 0;
  return true;
}

void CCellVideo::Close() {
  if (m_port < 0) return;
  if (m_clipping) StopClip();
  // The stop waits for a picture being drawn.
  DB33_Tuvesk_Stop(m_port);
  DB33_Tuvesk_CloseStream(m_port);
  DB33_Tuvesk_FreePort(m_port);
  m_port = -1;
  {
    // A picture the stopped decoder left half drawn gives back its DC.
    std::lock_guard<std::mutex> hold(m_drawLock);
    EndBandLocked();
  }
}

void CCellVideo::Input(const void* data, int length) {
  if (m_port < 0 || length <= 0) return;
  if (m_firstKey == 0 && !m_firstDrawn) {
    const int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
    if (m_firstData == 0) m_firstData = now;
    if (HoldsKeyFrame(static_cast<const uint8_t*>(data), length)) m_firstKey = now;
  }
  {
    // Whole blocks are kept and dropped, so the kept stream starts on a packet.
    std::lock_guard<std::mutex> hold(m_recentLock);
    const auto now = std::chrono::steady_clock::now();
    m_recent.emplace_back(now, std::string(static_cast<const char*>(data), static_cast<size_t>(length)));
    m_recentSize += static_cast<size_t>(length);
    while (!m_recent.empty() && (m_recentSize > kRecentBytes ||
                                 now - m_recent.front().first > std::chrono::seconds(kRecentSeconds))) {
      m_recentSize -= m_recent.front().second.size();
      m_recent.pop_front();
    }
  }
  if (m_clipping && m_clipLimit > 0 && !m_clipFullSent) {
    // The limit is the file's size: the clip opens with the stream since the last key
    // frame and is remuxed, so the bytes that arrive here say little about what was written.
    std::error_code ec;
    std::uintmax_t written = 0;
    {
      std::lock_guard<std::mutex> hold(m_clipLock);
      written = std::filesystem::file_size(m_clipPath, ec);
    }
    if (!ec && static_cast<int64_t>(written) + length > m_clipLimit && !m_clipFullSent.exchange(true) &&
        m_onClipFull) {
      m_onClipFull();
    }
  }
  if (DB33_Tuvesk_InputData(m_port, static_cast<const uint8_t*>(data), static_cast<uint32_t>(length)) == 0) {
    // Live data that does not fit is dropped: the decoder catches up at the next key frame.
    if (m_dropped++ == 0) VIDEO_LOG(4, "Port %d input full, blocks dropped", m_port);
  }
}

void CCellVideo::NewStream() {
  if (m_port >= 0) DB33_Tuvesk_ResetSourceBuffer(m_port);
}

CCellVideo::Picture CCellVideo::Picture::Copy(const Planes& from, int stamp) {
  const size_t w = static_cast<size_t>(from.width), h = static_cast<size_t>(from.height);
  const size_t cw = (w + 1) / 2, ch = (h + 1) / 2;
  Picture p{std::string(w * h + 2 * cw * ch, '\0'), from.width, from.height, stamp};
  char* at = p.yv12.data();
  // Y, then V, then U.
  for (const int plane : {0, 2, 1}) {
    const size_t pw = plane == 0 ? w : cw, ph = plane == 0 ? h : ch;
    for (size_t row = 0; row < ph; ++row, at += pw)
      std::memcpy(at, from.plane[plane] + row * static_cast<size_t>(from.pitch[plane]), pw);
  }
  return p;
}

CCellVideo::Planes CCellVideo::Planes::Of(const DB33_PICTURE_PLANES& planes, int width, int height) {
  return Planes{{planes.plane[0], planes.plane[1], planes.plane[2]},
                {planes.pitch[0], planes.pitch[1], planes.pitch[2]},
                width,
                height};
}

CCellVideo::Planes CCellVideo::Picture::View() const {
  const int cw = (width + 1) / 2, ch = (height + 1) / 2;
  const auto* y = reinterpret_cast<const uint8_t*>(yv12.data());
  const uint8_t* v = y + static_cast<size_t>(width) * height;
  const uint8_t* u = v + static_cast<size_t>(cw) * ch;
  return Planes{{y, u, v}, {width, cw, cw}, width, height};
}

void CCellVideo::OnDecoded(int32_t, const DB33_PICTURE_PLANES* planes, const DB33_FRAME_INFO* info, void* user) {
  if (planes == nullptr || info == nullptr || info->type != DB33_TUVESK_FRAME_YV12) return;
  const int width = info->width;
  const int height = info->height;
  if (width <= 0 || height <= 0) return;
  const Planes picture = Planes::Of(*planes, width, height);
  auto* video = static_cast<CCellVideo*>(user);
  if (video->m_firstDecoded == 0) video->m_firstDecoded = std::chrono::steady_clock::now().time_since_epoch().count();
  bool drawn = false;
  {
    // Drawn band by band already; a picture whose bands ended undrawn is drawn now.
    std::lock_guard<std::mutex> hold(video->m_drawLock);
    drawn = video->m_bandDrawn == picture.plane[0] && video->m_band.width == width && video->m_band.height == height;
    video->EndBandLocked();
  }
  size_t kept = 0;
  bool gathered = false;
  int stamp = info->stamp;
  Rewound rewound;
  {
    std::lock_guard<std::mutex> hold(video->m_holdLock);
    const int previous = video->m_lastDecoded;
    video->m_lastDecoded = info->stamp;
    stamp = info->stamp + video->m_stampShift;
    if (drawn) {
      // Shown as it came.
    } else if (video->m_awaitMoved && video->m_held) {
      if (previous >= 0 && info->stamp > previous) return;
      video->m_awaitMoved = false;
    }
    if (video->m_rewinding) {
      if (!video->m_rewindFound) {
        // Still of the stream before.
        if (previous >= 0 && info->stamp > previous) return;
        video->m_rewindFound = true;
        video->m_rewindFirst = info->stamp;
        VIDEO_LOG(3, "Port %d: the stream asked for again begins at stamp %d (after %d)", video->m_port, info->stamp,
                  previous);
      }
      video->m_gathered.push_back(Picture::Copy(picture, info->stamp));
      rewound = video->SettleRewindLocked();
      // Only those to draw and to keep behind it are needed; fetched ahead,
      // the stream is asked for at most a second before the picture wanted.
      const size_t needed = video->m_ahead ? 2 * kKeptPictures : video->m_shownKept + 1;
      while (video->m_rewinding && video->m_gathered.size() > needed) video->m_gathered.pop_front();
      gathered = true;
      kept = video->m_kept.size();
    } else if (video->m_held && video->m_stepsWaiting == 0) {
      if (video->m_kept.size() < kKeptPictures) video->m_kept.push_back(Picture::Copy(picture, stamp));
      kept = video->m_kept.size();
    } else if (video->m_held) {
      --video->m_stepsWaiting;
    }
  }
  if (rewound.ended) video->AfterRewind(std::move(rewound));
  if (kept > 0 && video->m_onKept) video->m_onKept(kept);
  if (kept > 0 || gathered) return;
  video->Show(picture, stamp, drawn);
}

void CCellVideo::OnDropped(int32_t, int32_t pictures, int32_t behindMs, void* user) {
  auto* video = static_cast<CCellVideo*>(user);
  if (video->m_onDrop) video->m_onDrop(pictures, behindMs);
}

void CCellVideo::Show(const Planes& picture, int stamp, bool drawn) {
  {
    std::lock_guard<std::mutex> lock(m_holdLock);
    if (m_shownKept > 0) {
      if (m_current) m_behind.push_back(std::move(*m_current));
      if (m_behind.size() > m_shownKept) m_behind.pop_front();
      m_current = Picture::Copy(picture, stamp);
    }
  }
  if (!drawn) Draw(picture);
  if (m_onStamp) m_onStamp(stamp);
}

void CCellVideo::Hold(bool hold) {
  std::lock_guard<std::mutex> lock(m_holdLock);
  const bool resuming = m_rewinding && m_ahead && m_aheadRelease;
  m_held = hold;
  m_awaitMoved = false;
  m_stepsWaiting = 0;
  m_kept.clear();
  m_aheadRelease = false;
  // Held again while a resume fetches the pictures after the one shown:
  // they are kept for steps on instead.
  if (hold && resuming) return;
  m_rewinding = m_ahead = false;
  m_gathered.clear();
}

size_t CCellVideo::Step() {
  Picture next;
  size_t left = 0;
  {
    std::lock_guard<std::mutex> lock(m_holdLock);
    if (!m_held) return 0;
    if (m_kept.empty()) {
      ++m_stepsWaiting;
      VIDEO_LOG(3, "Port %d: step waits for a picture (%d waiting, gathering %d)", m_port, m_stepsWaiting,
                m_rewinding ? 1 : 0);
      return 0;
    }
    next = std::move(m_kept.front());
    m_kept.pop_front();
    left = m_kept.size();
  }
  Show(next.View(), next.stamp);
  return left;
}

void CCellVideo::KeepShown(size_t count) {
  std::lock_guard<std::mutex> lock(m_holdLock);
  m_shownKept = count;
}

void CCellVideo::ForgetShown() {
  std::lock_guard<std::mutex> lock(m_holdLock);
  m_behind.clear();
  m_current.reset();
  m_rewinding = m_ahead = false;
  m_gathered.clear();
}

std::optional<int> CCellVideo::ShownStamp() const {
  std::lock_guard<std::mutex> lock(m_holdLock);
  if (!m_current) return std::nullopt;
  return m_current->stamp;
}

bool CCellVideo::BeginRewind() {
  std::lock_guard<std::mutex> lock(m_holdLock);
  if (!m_held) return false;
  m_rewinding = true;
  m_ahead = false;
  m_rewindFound = false;
  m_rewindBefore = -1;
  // Its pictures are counted from its own first one.
  m_stampShift = 0;
  m_gathered.clear();
  m_kept.clear();
  m_stepsWaiting = 0;
  return true;
}

void CCellVideo::SetRewindBefore(int ms) {
  Rewound rewound;
  {
    std::lock_guard<std::mutex> lock(m_holdLock);
    if (!m_rewinding) return;
    m_rewindBefore = ms;
    rewound = SettleRewindLocked();
  }
  if (rewound.ended) AfterRewind(std::move(rewound));
}

void CCellVideo::EndRewind() {
  std::lock_guard<std::mutex> lock(m_holdLock);
  m_rewinding = m_ahead = false;
  m_gathered.clear();
}

std::optional<int> CCellVideo::BeginAhead(bool resume) {
  std::lock_guard<std::mutex> lock(m_holdLock);
  if (!m_held || m_rewinding) return std::nullopt;
  std::optional<int> last;
  if (resume) {
    if (m_current) last = m_current->stamp;
  } else if (!m_kept.empty()) {
    last = m_kept.back().stamp;
  } else if (m_current) {
    last = m_current->stamp;
  }
  if (!last) return std::nullopt;
  m_rewinding = m_ahead = true;
  m_rewindFound = m_aheadKnown = false;
  m_aheadRelease = resume;
  if (resume) {
    m_kept.clear();
    m_stepsWaiting = 0;
  }
  m_aheadAfter = *last;
  m_gathered.clear();
  return last;
}

void CCellVideo::SetAheadFirst(int stamp) {
  Rewound rewound;
  {
    std::lock_guard<std::mutex> lock(m_holdLock);
    if (!m_rewinding || !m_ahead) return;
    m_aheadFirst = stamp;
    m_aheadKnown = true;
    rewound = SettleRewindLocked();
  }
  if (rewound.ended) AfterRewind(std::move(rewound));
}

void CCellVideo::AwaitMovedStream() {
  std::lock_guard<std::mutex> lock(m_holdLock);
  if (m_held) m_awaitMoved = true;
}

bool CCellVideo::Gathering() const {
  std::lock_guard<std::mutex> lock(m_holdLock);
  return m_rewinding;
}

CCellVideo::Rewound CCellVideo::SettleRewindLocked() {
  Rewound rewound;
  // Half a picture's time at 25 a second: stamps are whole milliseconds.
  constexpr int kSlackMs = 20;
  if (m_rewinding && m_ahead) {
    if (!m_rewindFound || !m_aheadKnown) return rewound;
    const int shift = m_aheadFirst - m_rewindFirst;
    const auto after = std::find_if(m_gathered.begin(), m_gathered.end(),
                                    [&](const Picture& p) { return p.stamp + shift >= m_aheadAfter + kSlackMs; });
    if (after == m_gathered.end()) {
      // All of them are pictures known already.
      m_gathered.clear();
      return rewound;
    }
    for (auto it = after; it != m_gathered.end(); ++it) {
      it->stamp += shift;
      if (m_kept.size() < kKeptPictures) m_kept.push_back(std::move(*it));
    }
    m_gathered.clear();
    m_rewinding = m_ahead = false;
    m_stampShift = shift;
    rewound.ended = rewound.ahead = true;
    VIDEO_LOG(3, "Port %d: fetched ahead from stamp %d, %zu kept, %d steps waiting", m_port,
              m_kept.empty() ? -1 : m_kept.front().stamp, m_kept.size(), m_stepsWaiting);
    if (m_aheadRelease) {
      // The pictures from here on are drawn as they come.
      m_aheadRelease = m_held = false;
      rewound.released = true;
      rewound.stepped = std::move(m_kept);
      m_kept.clear();
      return rewound;
    }
    while (m_stepsWaiting > 0 && !m_kept.empty()) {
      rewound.stepped.push_back(std::move(m_kept.front()));
      m_kept.pop_front();
      --m_stepsWaiting;
    }
    return rewound;
  }
  if (!m_rewinding || !m_rewindFound || m_rewindBefore < 0) return rewound;
  const int first = m_rewindFirst;
  const int before = m_rewindBefore;
  const auto reached = std::find_if(m_gathered.begin(), m_gathered.end(),
                                    [&](const Picture& p) { return p.stamp - first >= before - kSlackMs; });
  if (reached == m_gathered.end()) return rewound;
  for (auto it = reached; it != m_gathered.end(); ++it)
    if (m_kept.size() < kKeptPictures) m_kept.push_back(std::move(*it));
  m_gathered.erase(reached, m_gathered.end());
  m_rewinding = false;
  rewound.ended = true;
  rewound.firstStamp = first;
  if (!m_gathered.empty()) {
    rewound.draw = std::move(m_gathered.back());
    m_gathered.pop_back();
    m_behind = std::move(m_gathered);
    while (m_behind.size() > m_shownKept) m_behind.pop_front();
    m_current = rewound.draw;
  }
  m_gathered.clear();
  return rewound;
}

void CCellVideo::AfterRewind(Rewound rewound) {
  if (rewound.ahead) {
    for (const Picture& p : rewound.stepped)
      Show(p.View(), p.stamp);
    if (m_onAhead) m_onAhead(rewound.released);
    return;
  }
  if (m_onRewound) m_onRewound(rewound.firstStamp, rewound.draw.has_value());
  if (rewound.draw) {
    const Picture& p = *rewound.draw;
    Draw(p.View());
    if (m_onStamp) m_onStamp(p.stamp);
  }
  if (m_onRewoundShown) m_onRewoundShown();
}

bool CCellVideo::StepBack() {
  Picture previous;
  {
    std::lock_guard<std::mutex> lock(m_holdLock);
    if (!m_held || m_behind.empty()) return false;
    if (m_current) m_kept.push_front(std::move(*m_current));
    previous = std::move(m_behind.back());
    m_behind.pop_back();
    m_current = previous;
  }
  Draw(previous.View());
  if (m_onStamp) m_onStamp(previous.stamp);
  return true;
}

bool CCellVideo::PrepareLocked(const Planes& picture, Scaling& scaling) {
  const int width = picture.width, height = picture.height;
  if (width != m_width || height != m_height) {
    m_width = width;
    m_height = height;
    if (m_onSize) m_onSize(width, height);
  }
  RECT client{};
  if (m_wnd == 0 || !GetClientRect(m_wnd, &client)) return false;
  const int dstW = client.right - client.left;
  const int dstH = client.bottom - client.top;
  if (dstW <= 0 || dstH <= 0) return false;
  // The zoom region, kept on even pixels for the half-size colour planes
  // (a picture narrower or lower than two pixels is shown whole).
  int x = 0, y = 0, w = width, h = height;
  if (const ZOOM_REGION& zoom = m_zoom.Region(); !zoom.Whole() && width >= 2 && height >= 2) {
    const auto share = [](double f) { return f >= 0 ? std::min(f, 1.0) : 0.0; };  // NaN too
    x = std::clamp(static_cast<int>(share(zoom.left) * width), 0, width - 2) & ~1;
    y = std::clamp(static_cast<int>(share(zoom.top) * height), 0, height - 2) & ~1;
    w = std::clamp(static_cast<int>(share(zoom.right) * width + 0.5) - x, 2, width - x) & ~1;
    h = std::clamp(static_cast<int>(share(zoom.bottom) * height + 0.5) - y, 2, height - y) & ~1;
  }
  // A picture at least twice the window's height is scaled from every
  // second (fourth, eighth) row: the rows a downscale would average away
  // are not read, which is most of the scaling of a large picture into a
  // small cell. Its colour rows, half as many, are taken at the same step,
  // which keeps them beside their rows.
  int rowStep = 1;
  while (rowStep < 8 && h / (rowStep * 2) >= dstH) rowStep *= 2;
  const int rows = h / rowStep;
  // Made smaller, every output pixel averages the source pixels it covers
  // (what the area filter does, and at the fewest taps); made larger, the
  // fast bilinear filter is enough.
  const int flags = dstW < w || dstH < rows ? SWS_AREA : SWS_FAST_BILINEAR;
  SwsContext* before = m_scaler;
  m_scaler = sws_getCachedContext(m_scaler, w, rows, AV_PIX_FMT_YUV420P, dstW, dstH, AV_PIX_FMT_BGRA, flags, nullptr,
                                  nullptr, nullptr);
  if (m_scaler == nullptr) return false;
  if (m_paramsChanged || m_scaler != before) {
    m_paramsChanged = false;
    int* inv = nullptr;
    int* table = nullptr;
    int srcRange = 0, dstRange = 0, bright = 0, contrast = 0, saturation = 0;
    if (sws_getColorspaceDetails(m_scaler, &inv, &srcRange, &table, &dstRange, &bright, &contrast, &saturation) >= 0) {
      // 16.16 fixed point: brightness around 0 (at most half the range
      // either way), contrast and saturation around 1 (0 to 2).
      sws_setColorspaceDetails(m_scaler, inv, srcRange, table, dstRange, (m_brightness << 16) / 200,
                               ((100 + m_contrast) << 16) / 100, ((100 + m_saturation) << 16) / 100);
    }
  }
  scaling.dstW = dstW;
  scaling.dstH = dstH;
  scaling.rowStep = rowStep;
  scaling.rows = rows;
  for (int p = 0; p < 3; ++p) {
    const int shift = p == 0 ? 0 : 1;
    scaling.planes[p] = picture.plane[p] + static_cast<ptrdiff_t>(y >> shift) * picture.pitch[p] + (x >> shift);
    scaling.strides[p] = picture.pitch[p] * rowStep;
  }
  return true;
}

void CCellVideo::Draw(const Planes& picture) {
  std::lock_guard<std::mutex> hold(m_drawLock);
  ++m_drawCount;
  Scaling scaling;
  if (!PrepareLocked(picture, scaling)) return;
  const int dstW = scaling.dstW, dstH = scaling.dstH;
  HDC dc = GetDC(m_wnd);
  if (dc == 0) return;
  // Scaled straight into the window's pixels where it can be; else into a
  // bitmap of its own, then drawn.
  const RECT area{0, 0, dstW, dstH};
  uint8_t* out[1] = {nullptr};
  int outStride[1] = {0};
  const bool straight = winapi::BeginDcPixels(dc, area, &out[0], &outStride[0]);
  if (!straight) {
    m_bits.resize(static_cast<size_t>(dstW) * dstH * 4);
    out[0] = reinterpret_cast<uint8_t*>(m_bits.data());
    outStride[0] = dstW * 4;
  }
  sws_scale(m_scaler, scaling.planes, scaling.strides, 0, scaling.rows, out, outStride);
  if (straight) {
    winapi::EndDcPixels(dc, area);
  } else {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = dstW;
    bmi.bmiHeader.biHeight = -dstH;  // top-down rows
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, 0, 0, dstW, dstH, 0, 0, dstW, dstH, m_bits.data(), &bmi, DIB_RGB_COLORS, SRCCOPY);
  }
  if (m_timeOverlay) DrawTimeOverlay(dc, dstW, dstH);
  ReleaseDC(m_wnd, dc);
  AfterDrawn();
}

void CCellVideo::AfterDrawn() {
  if (!m_firstDrawn.exchange(true) && m_onFirstPicture) {
    using Clock = std::chrono::steady_clock;
    const auto at = [](int64_t ticks) { return ticks == 0 ? Clock::time_point{} : Clock::time_point(Clock::duration(ticks)); };
    m_onFirstPicture(FirstPicture{m_begun, at(m_firstData), at(m_firstKey), at(m_firstDecoded), Clock::now()});
  }
}

void CCellVideo::OnBand(int32_t, const DB33_PICTURE_PLANES* planes, const DB33_FRAME_INFO* info, int32_t top,
                        int32_t rows, void* user) {
  if (planes == nullptr || info == nullptr || info->width <= 0 || info->height <= 0) return;
  static_cast<CCellVideo*>(user)->DrawBand(Planes::Of(*planes, info->width, info->height), top, rows);
}

void CCellVideo::DrawBand(const Planes& picture, int top, int rows) {
  std::lock_guard<std::mutex> hold(m_drawLock);
  BandDraw& band = m_band;
  if (top == 0) {
    EndBandLocked();
    {
      // Only a picture drawn as it comes: one that may be held, kept or
      // gathered is drawn, if at all, once decoded.
      std::lock_guard<std::mutex> lock(m_holdLock);
      if (m_shownKept > 0 || m_held || m_rewinding || m_awaitMoved) return;
    }
    if (!m_zoom.Region().Whole() || !PrepareLocked(picture, band.scaling)) return;
    band.dc = GetDC(m_wnd);
    if (band.dc == 0) return;
    const RECT area{0, 0, band.scaling.dstW, band.scaling.dstH};
    if (!winapi::BeginDcPixels(band.dc, area, &band.out, &band.outStride)) {
      ReleaseDC(m_wnd, band.dc);
      band.dc = 0;
      return;
    }
    band.active = true;
    band.picture = picture.plane[0];
    band.width = picture.width;
    band.height = picture.height;
    band.drawCount = m_drawCount;
    band.given = band.scaled = 0;
  } else if (!band.active || band.picture != picture.plane[0] || band.width != picture.width ||
             band.height != picture.height || band.given != top || band.drawCount != m_drawCount) {
    // A gap, another picture, or the scaler used for a whole picture since.
    EndBandLocked();
    return;
  }
  band.given = std::min(top + rows, band.height);
  // The scaler's rows whose luma row and colour row are decoded, two at a
  // time (a colour row serves two of them), all of them at the picture's end.
  const Scaling& s = band.scaling;
  int ready = s.rows;
  if (band.given < band.height) {
    ready = ((band.given - 1) / s.rowStep + 1) & ~1;
    while (ready > 0 && (ready - 2) * s.rowStep + 1 >= band.given) ready -= 2;
    ready = std::min(ready, s.rows);
  }
  if (ready > band.scaled) {
    const uint8_t* planes[3];
    for (int p = 0; p < 3; ++p)
      planes[p] = s.planes[p] + static_cast<ptrdiff_t>(p == 0 ? band.scaled : band.scaled / 2) * s.strides[p];
    uint8_t* out[1] = {band.out};
    int outStride[1] = {band.outStride};
    sws_scale(m_scaler, planes, s.strides, band.scaled, ready - band.scaled, out, outStride);
    band.scaled = ready;
  }
  if (band.scaled < s.rows) return;
  if (m_firstDecoded == 0) m_firstDecoded = std::chrono::steady_clock::now().time_since_epoch().count();
  // A window resized or a zoom set while the bands were drawn: the picture
  // is drawn again whole, as it is to be shown now.
  RECT client{};
  const bool still = m_zoom.Region().Whole() && GetClientRect(m_wnd, &client) &&
                     client.right - client.left == s.dstW && client.bottom - client.top == s.dstH;
  EndBandLocked();
  if (!still) return;
  m_bandDrawn = picture.plane[0];
  AfterDrawn();
}

void CCellVideo::EndBandLocked() {
  BandDraw& band = m_band;
  m_bandDrawn = nullptr;
  if (band.dc == 0) {
    band.active = false;
    return;
  }
  const RECT area{0, 0, band.scaling.dstW, band.scaling.dstH};
  winapi::EndDcPixels(band.dc, area);
  if (band.active && band.scaled >= band.scaling.rows && m_timeOverlay)
    DrawTimeOverlay(band.dc, band.scaling.dstW, band.scaling.dstH);
  ReleaseDC(m_wnd, band.dc);
  band.dc = 0;
  band.active = false;
}

CCellVideo::StreamBlocks CCellVideo::RecentStream() const {
  std::lock_guard<std::mutex> hold(m_recentLock);
  return m_recent;
}

bool CCellVideo::Capture(const std::string& path, bool bmp, int& width, int& height) {
  return SavePortPicture(m_port, path, bmp, width, height);
}

bool CCellVideo::StartClip(const std::string& path, int64_t maxBytes) {
  if (m_port < 0 || DB33_Tuvesk_StartClip(m_port, path.c_str()) == 0) return false;
  {
    std::lock_guard<std::mutex> hold(m_clipLock);
    m_clipPath = path;
  }
  m_clipLimit = maxBytes;
  m_clipFullSent = false;
  m_clipping = true;
  return true;
}

bool CCellVideo::StopClip() {
  if (m_port < 0 || !m_clipping.exchange(false)) return false;
  return DB33_Tuvesk_StopClip(m_port) != 0;
}

void CCellVideo::DigitalZoom(const DIGITAL_ZOOM_PARAM& record) {
  {
    std::lock_guard<std::mutex> hold(m_drawLock);
    m_zoom.Apply(record);
  }
  // A held picture stays on the window: it is drawn again with the zoom.
  std::optional<Picture> shown;
  {
    std::lock_guard<std::mutex> lock(m_holdLock);
    if (m_held && m_current) shown = m_current;
  }
  if (shown) Draw(shown->View());
}

void CCellVideo::SetTimeOverlay(bool enable, int64_t correctedTime, int position) {
  std::lock_guard<std::mutex> hold(m_drawLock);
  m_timeOverlay = enable;
  m_timeOffset = enable ? correctedTime - static_cast<int64_t>(std::time(nullptr)) : 0;
  m_timePosition = position;
}

void CCellVideo::DrawTimeOverlay(HDC dc, int width, int height) const {
  const std::time_t shown = static_cast<std::time_t>(std::time(nullptr) + m_timeOffset);
  std::tm local{};
  localtime_r(&shown, &local);
  char text[32];
  const int length = static_cast<int>(std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local));
  SIZE size{};
  GetTextExtentPoint32A(dc, text, length, &size);
  constexpr int kMargin = 4;
  const int left = kMargin, right = width - size.cx - kMargin, centreX = (width - size.cx) / 2;
  const int top = kMargin, bottom = height - size.cy - kMargin, centreY = (height - size.cy) / 2;
  static const int kX[] = {0, 1, 2, 1, 0, 0, 2, 2};  // 0 left, 1 centre, 2 right
  static const int kY[] = {1, 0, 1, 2, 0, 2, 0, 2};  // 0 top, 1 centre, 2 bottom
  const int position = m_timePosition >= 0 && m_timePosition < 8 ? m_timePosition : 5;
  const int x = kX[position] == 0 ? left : (kX[position] == 1 ? centreX : right);
  const int y = kY[position] == 0 ? top : (kY[position] == 1 ? centreY : bottom);
  SetBkMode(dc, 1);  // transparent
  SetTextColor(dc, RGB(255, 255, 255));
  TextOutA(dc, x, y, text, length);
}

void CCellVideo::SetPictureParams(int brightness, int contrast, int saturation) {
  std::lock_guard<std::mutex> hold(m_drawLock);
  m_brightness = std::clamp(brightness, -100, 100);
  m_contrast = std::clamp(contrast, -100, 100);
  m_saturation = std::clamp(saturation, -100, 100);
  m_paramsChanged = true;
}
