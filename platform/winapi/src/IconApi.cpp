// Icons: the picture resources of a module, decoded once and drawn as they
// are. A handle stays valid for the life of the process, as a shared
// resource icon does.
#include <cairo.h>

#include <map>
#include <mutex>

#include "GraphicsAccess.h"
#include "ImageCodec.h"
#include "winapi/Resource.h"
#include "winapi/gdi.h"
#include "winapi/winuser.h"

namespace {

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
