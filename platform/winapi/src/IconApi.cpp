// Icons: the picture resources of a module, decoded once and drawn as they
// are. A handle stays valid for the life of the process, as a shared
// resource icon does.
#include <cairo.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "DesktopIcons.h"
#include "GraphicsAccess.h"
#include "ImageCodec.h"
#include "MessageHub.h"
#include "winapi/Resource.h"
#include "winapi/gdi.h"
#include "winapi/winuser.h"

namespace {

// Turns a module's PNG resources into numbered icon handles and serves their pixels for drawing
// and for the desktop. LoadIconA decodes a resource and files the surface in one process-wide
// table; the size, drawing and pixel functions find it there by handle. One mutex guards both maps
// and the handle counter. No code here removes an entry, so a surface pointer stays usable after
// the lock is released. DesktopIconsOf works on the message hub instead and picks handles without
// touching pixels.
struct IconTable {
  std::mutex mutex;
  std::map<HICON, cairo_surface_t*> icons;
  std::map<std::pair<HINSTANCE, unsigned>, HICON> loaded;
  HICON next = 0x1C0;
};

IconTable& Icons() {
  static auto* table = new IconTable();  // handles outlive static destructors
  return *table;
}

cairo_surface_t* SurfaceOf(HICON icon) {
  IconTable& t = Icons();
  std::lock_guard<std::mutex> lock(t.mutex);
  const auto it = t.icons.find(icon);
  return it == t.icons.end() ? nullptr : it->second;
}

}  // namespace

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  // Only numbered resources are handled; an icon asked for by a string name gives 0.
  if (!IS_INTRESOURCE(name)) return 0;
  const auto id = static_cast<unsigned>(reinterpret_cast<uintptr_t>(name));
  IconTable& t = Icons();
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    const auto it = t.loaded.find({instance, id});
    if (it != t.loaded.end()) return it->second;
  }
  HRSRC res = FindResourceA(instance, name, "PNG");
  const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(instance, res)));
  const DWORD size = SizeofResource(instance, res);
  if (data == nullptr || size == 0) return 0;
  cairo_surface_t* surface = gdi::DecodeImage(data, size);
  if (surface == nullptr) return 0;
  // Decoding ran without the lock, so another thread may have loaded the same icon meanwhile. The
  // second look keeps the handle already filed and drops this surface, so one resource never gets
  // two handles.
  std::lock_guard<std::mutex> lock(t.mutex);
  const auto it = t.loaded.find({instance, id});
  if (it != t.loaded.end()) {
    cairo_surface_destroy(surface);
    return it->second;
  }
  const HICON icon = t.next++;
  t.icons[icon] = surface;
  t.loaded[{instance, id}] = icon;
  return icon;
}

BOOL GetIconSize(HICON icon, SIZE* size) {
  cairo_surface_t* surface = SurfaceOf(icon);
  if (surface == nullptr || size == nullptr) return FALSE;
  size->cx = cairo_image_surface_get_width(surface);
  size->cy = cairo_image_surface_get_height(surface);
  return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, uint32_t icon) {
  cairo_surface_t* surface = SurfaceOf(icon);
  if (surface == nullptr) return FALSE;
  Gdiplus::Graphics graphics(hdc);
  cairo_t* cr = Gdiplus::detail::Access::Context(graphics);
  if (cr == nullptr) return FALSE;
  cairo_set_source_surface(cr, surface, x, y);
  cairo_paint(cr);
  return TRUE;
}

namespace winapi {

DesktopIcons DesktopIconsOf(HWND hwnd) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  WindowRecord* w = hub.FindLocked(hwnd);
  if (w == nullptr) return {};
  DesktopIcons icons{w->icons[ICON_BIG], w->icons[ICON_SMALL]};
  if (const ClassRecord* cls = hub.FindClassLocked(w->className)) {
    // The class fills each empty slot on its own, so a window with just a big icon still gets the
    // small one of its class.
    if (icons.big == 0) icons.big = cls->icon;
    if (icons.small == 0) icons.small = cls->iconSmall;
  }
  return icons;
}

bool IconPixels(HICON icon, int& width, int& height, std::vector<uint32_t>& argb) {
  IconTable& t = Icons();
  std::lock_guard<std::mutex> lock(t.mutex);
  const auto it = t.icons.find(icon);
  if (it == t.icons.end()) return false;
  cairo_surface_t* surface = it->second;
  cairo_surface_flush(surface);
  width = cairo_image_surface_get_width(surface);
  height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  // Starting from zeros lets the loop skip pixels with alpha 0, which would otherwise divide by
  // zero.
  argb.assign(static_cast<size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      // The surface keeps its colours multiplied by alpha; the desktop takes them whole.
      const uint32_t p = row[x];
      const uint32_t a = p >> 24;
      if (a == 0) continue;
      // Undoes the multiplication with rounding: alpha 128 and stored 64 give (64 * 255 + 64) /
      // 128 = 128. The cap keeps a colour larger than its alpha from spilling into the next
      // channel.
      const auto whole = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
      argb[static_cast<size_t>(y) * width + x] =
          a << 24 | whole((p >> 16) & 0xFF) << 16 | whole((p >> 8) & 0xFF) << 8 | whole(p & 0xFF);
    }
  }
  return true;
}

}  // namespace winapi
