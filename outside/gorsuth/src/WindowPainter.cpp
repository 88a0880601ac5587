#include "WindowPainter.h"

#include "winapi/gdi.h"
#include "winapi/winuser.h"
#include "winapi/Canvas.h"

WindowPainter::~WindowPainter() { sws_freeContext(m_sws); }

bool WindowPainter::Draw(uint32_t window, const AVFrame* frame) {
  const HWND wnd = static_cast<HWND>(window);
  RECT client{};
  if (!GetClientRect(wnd, &client)) return false;
  const int w = client.right - client.left, h = client.bottom - client.top;
  if (w <= 0 || h <= 0) return false;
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
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(wnd, dc);
  return drawn;
}
