/*
 * Scales a frame, or a cropped reference to it, to the window's client size as BGRA pixels, then
 * copies them to the window through a GDI bitmap. The scaler and the pixel buffer are kept between
 * draws, so concurrent Draw calls on one painter would clash.
 */
#include "WindowPainter.h"

#include <algorithm>

#include "winapi/gdi.h"
#include "winapi/winuser.h"
#include "winapi/Canvas.h"

WindowPainter::~WindowPainter() { sws_freeContext(m_sws); }

namespace {

// Frees the cropped reference on each way out of Draw; the planes stay with the whole frame.
struct FrameRef {
  AVFrame* frame = nullptr;
  ~FrameRef() { av_frame_free(&frame); }
};

}  // namespace

bool WindowPainter::Draw(uint32_t window, const AVFrame* whole, const ShownPart& part) {
  const HWND wnd = static_cast<HWND>(window);
  RECT client{};
  if (!GetClientRect(wnd, &client)) return false;
  const int w = client.right - client.left, h = client.bottom - client.top;
  if (w <= 0 || h <= 0) return false;
  // A part of the picture: a reference to the same planes, cropped.
  const AVFrame* frame = whole;
  FrameRef cropped;
  if (!part.Whole()) {
    cropped.frame = av_frame_clone(whole);
    if (cropped.frame == nullptr) return false;
    // For a width of 320, a share of 8800 gives 281, rounded down.
    const auto at = [](int32_t share, int size) { return static_cast<int>(int64_t(share) * size / ShownPart::kWhole); };
    const int left = at(part.left, whole->width), top = at(part.top, whole->height);
    // Keeps the part at least two pixels wide and high. If that passes the picture's edge, the
    // crop below stops at 0.
    const int right = std::max(left + 2, at(part.right, whole->width));
    const int bottom = std::max(top + 2, at(part.bottom, whole->height));
    cropped.frame->crop_left = static_cast<size_t>(left);
    cropped.frame->crop_top = static_cast<size_t>(top);
    cropped.frame->crop_right = static_cast<size_t>(std::max(0, whole->width - right));
    cropped.frame->crop_bottom = static_cast<size_t>(std::max(0, whole->height - bottom));
    // The unaligned flag keeps the exact left offset instead of rounding it for alignment.
    if (av_frame_apply_cropping(cropped.frame, AV_FRAME_CROP_UNALIGNED) < 0) return false;
    frame = cropped.frame;
  }
  // Reuses the scaler while sizes and formats stay the same, else frees it and makes another.
  m_sws = sws_getCachedContext(m_sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), w, h,
                               AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
  if (m_sws == nullptr) return false;
  m_pixels.resize(static_cast<size_t>(w) * h * 4);
  uint8_t* planes[4] = {m_pixels.data(), nullptr, nullptr, nullptr};
  int strides[4] = {w * 4, 0, 0, 0};
  sws_scale(m_sws, frame->data, frame->linesize, 0, frame->height, planes, strides);

  HDC dc = GetDC(wnd);
  if (dc == 0) return false;
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateBitmap(w, h, 1, 32, m_pixels.data());
  HGDIOBJ old = SelectObject(memory, bitmap);
  const bool drawn = BitBlt(dc, 0, 0, w, h, memory, 0, 0, SRCCOPY) != 0;
  // GDI needs the bitmap out of the device context before it can be deleted.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(wnd, dc);
  return drawn;
}
