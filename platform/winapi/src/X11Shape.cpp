/*
 * Carries a layered window's look to its X11 window in two independent steps: the alpha becomes an
 * opacity property, and the colour key becomes a one-bit mask, built from the canvas pixels, that
 * replaces the window's bounding shape.
 */
#include "X11Shape.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <cstdlib>

#include "CanvasStore.h"
#include "LayeredWindows.h"
#include "winapi/winuser.h"

namespace winapi {

void X11ShowLayeredLook(Display* dpy, Window win, HWND root) {
  LayeredLook look;
  if (!LayeredLookOf(root, &look)) return;
  if (look.flags & LWA_ALPHA) {
    // Repeats the alpha in all four bytes, so 128 gives 0x80808080 and 255 the full 0xFFFFFFFF.
    // Xlib takes format 32 data as longs, hence the type.
    unsigned long opacity = static_cast<unsigned long>(look.alpha) * 0x01010101ul;
    XChangeProperty(dpy, win, XInternAtom(dpy, "_NET_WM_WINDOW_OPACITY", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&opacity), 1);
  }
  if (!(look.flags & LWA_COLORKEY)) return;
  cairo_surface_t* canvas = AcquireCanvas(root);
  if (!canvas) return;
  cairo_surface_flush(canvas);
  int w = cairo_image_surface_get_width(canvas), h = cairo_image_surface_get_height(canvas);
  int stride = cairo_image_surface_get_stride(canvas) / 4;
  const auto* pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(canvas));
  // COLORREF has red in its low byte, the canvas in bits 16 to 23: RGB(255, 0, 128) is 0x8000FF
  // and becomes 0xFF0080.
  uint32_t key = (uint32_t(GetRValue(look.key)) << 16) | (uint32_t(GetGValue(look.key)) << 8) | GetBValue(look.key);
  XImage* mask = XCreateImage(dpy, DefaultVisual(dpy, DefaultScreen(dpy)), 1, XYBitmap, 0, nullptr, unsigned(w),
                              unsigned(h), 8, 0);
  if (mask == nullptr || pixels == nullptr) {
    if (mask) XDestroyImage(mask);
    cairo_surface_destroy(canvas);
    return;
  }
  // Zeroed, so pixels of the key colour need no write; from malloc's heap because XDestroyImage
  // frees the data too.
  mask->data = static_cast<char*>(std::calloc(size_t(mask->bytes_per_line) * size_t(h), 1));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if ((pixels[size_t(y) * stride + x] & 0xFFFFFF) != key) XPutPixel(mask, x, y, 1);
    }
  }
  cairo_surface_destroy(canvas);
  Pixmap bits = XCreatePixmap(dpy, win, unsigned(w), unsigned(h), 1);
  GC gc = XCreateGC(dpy, bits, 0, nullptr);
  // A bitmap's set bits take the foreground.
  XSetForeground(dpy, gc, 1);
  XSetBackground(dpy, gc, 0);
  XPutImage(dpy, bits, gc, mask, 0, 0, 0, 0, unsigned(w), unsigned(h));
  XFreeGC(dpy, gc);
  XDestroyImage(mask);
  // Where the key colour is, the window is not: what lies below shows and
  // takes the clicks.
  XShapeCombineMask(dpy, win, ShapeBounding, 0, 0, bits, ShapeSet);
  // The shape keeps its own copy of the region, so the pixmap can go.
  XFreePixmap(dpy, bits);
}

}  // namespace winapi
