/*
 * Keeps one image surface per top-level window in a map shared by the process and hands out
 * references to it. Painting code finds a window's place with PlaceOnCanvas, draws on the surface
 * from AcquireCanvas and reports the changed area to CanvasPainted, which passes it to a host
 * window or to the display. The mutex guards the map, not the pixels.
 */
#include "CanvasStore.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>

#include "WindowAdoption.h"
#include "X11Display.h"
#include "winapi/Canvas.h"

namespace winapi {
namespace {

std::mutex& Lock() {
  static std::mutex m;
  return m;
}

// Never deleted, so the map stays usable while static objects are torn down at exit. Hold Lock()
// around each use.
std::unordered_map<HWND, cairo_surface_t*>& Canvases() {
  static auto* m = new std::unordered_map<HWND, cairo_surface_t*>();
  return *m;
}

}  // namespace

cairo_surface_t* AcquireCanvas(HWND root) {
  RECT client;
  if (!GetClientRect(root, &client)) return nullptr;
  int w = client.right - client.left, h = client.bottom - client.top;
  if (w <= 0 || h <= 0) return nullptr;
  std::lock_guard<std::mutex> lock(Lock());
  // A new root gets a null entry here. It stays null if no surface can be made, and the next call
  // tries again.
  cairo_surface_t*& s = Canvases()[root];
  if (s && cairo_image_surface_get_width(s) == w && cairo_image_surface_get_height(s) == h) {
    return cairo_surface_reference(s);
  }
  cairo_surface_t* fresh = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(fresh) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(fresh);
    return nullptr;
  }
  cairo_t* cr = cairo_create(fresh);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  if (s) {
    // A resized window keeps what it showed until it paints again.
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    // Drops only the map's reference: whoever still draws on the old surface keeps it alive, but
    // that drawing no longer reaches the stored canvas.
    cairo_surface_destroy(s);
  }
  cairo_destroy(cr);
  s = fresh;
  return cairo_surface_reference(s);
}

void DropDeadCanvases() {
  std::lock_guard<std::mutex> lock(Lock());
  for (auto it = Canvases().begin(); it != Canvases().end();) {
    if (!IsWindow(it->first)) {
      cairo_surface_destroy(it->second);
      it = Canvases().erase(it);
    } else {
      ++it;
    }
  }
}

bool PlaceOnCanvas(HWND hwnd, HWND& root, POINT& origin, RECT& visible) {
  root = GetAncestor(hwnd, GA_ROOT);
  if (root == 0) return false;
  POINT rootOrigin{0, 0};
  origin = POINT{0, 0};
  if (!ClientToScreen(root, &rootOrigin) || !ClientToScreen(hwnd, &origin)) return false;
  origin.x -= rootOrigin.x;
  origin.y -= rootOrigin.y;
  RECT client;
  GetClientRect(hwnd, &client);
  visible = RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
  // Cuts by the client area of each parent, the root included: a child spanning 10..110 in a
  // parent 60 wide keeps 10..60. A window wholly outside ends with an inverted rectangle.
  for (HWND p = hwnd; p != root;) {
    p = GetAncestor(p, GA_PARENT);
    if (p == 0) break;
    POINT o{0, 0};
    ClientToScreen(p, &o);
    RECT pc;
    GetClientRect(p, &pc);
    RECT onCanvas{o.x - rootOrigin.x, o.y - rootOrigin.y, o.x - rootOrigin.x + pc.right,
                  o.y - rootOrigin.y + pc.bottom};
    visible.left = std::max(visible.left, onCanvas.left);
    visible.top = std::max(visible.top, onCanvas.top);
    visible.right = std::min(visible.right, onCanvas.right);
    visible.bottom = std::min(visible.bottom, onCanvas.bottom);
  }
  return true;
}

void CanvasPainted(HWND root, const RECT& area) {
  // An adopted window shows inside its host, not on a display of its own.
  if (PresentToHost(root, area)) return;
  ShowCanvasOnDisplay(root, area);
  const char* folder = std::getenv("KAVREL_WINDOW_SNAPSHOTS");
  if (folder && *folder) {
    char name[64];
    std::snprintf(name, sizeof name, "/window_%08x.png", unsigned(root));
    // Runs without the canvas lock, which SaveWindowPng takes through AcquireCanvas. Each paint
    // overwrites the window's file: handle 0x1a gives window_0000001a.png.
    SaveWindowPng(root, (std::string(folder) + name).c_str());
  }
}

}  // namespace winapi
