// BeginPaint, EndPaint, window DCs, RedrawWindow and window snapshots.
#include <algorithm>
#include <vector>

#include "CanvasClip.h"
#include "CanvasStore.h"
#include "ForeignSurface.h"
#include "GdiObjects.h"
#include "ImageCodec.h"
#include "SurfaceShare.h"
#include "winapi/Canvas.h"

namespace {

// Rectangles that do not meet give an inverted result, not a zeroed one: 0..10 and 20..30 give
// left 20, right 10. Test it with Empty before using its size.
RECT Intersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// A DC over the window's part of its canvas, cut to `clip` (client coordinates).
HDC CanvasDc(HWND hwnd, const RECT* clip, HWND& root) {
  POINT origin;
  RECT visible;
  if (!winapi::PlaceOnCanvas(hwnd, root, origin, visible)) return 0;
  cairo_surface_t* canvas = winapi::AcquireCanvas(root);
  if (!canvas) {
    // No client area: a DC that draws nowhere.
    cairo_surface_t* none = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    HDC dc = gdi::CreateCanvasDc(hwnd, none, POINT{0, 0}, RECT{0, 0, 0, 0});
    cairo_surface_destroy(none);
    return dc;
  }
  if (clip) {
    // From client to canvas coordinates: with the origin at 30,40 a clip of 0,0,10,10 becomes
    // 30,40,40,50, and only then can it be cut with the visible part.
    RECT c{clip->left + origin.x, clip->top + origin.y, clip->right + origin.x, clip->bottom + origin.y};
    visible = Intersect(visible, c);
  }
  HDC dc = gdi::CreateCanvasDc(hwnd, canvas, origin, visible, winapi::ClipStyleExclusions(hwnd, root));
  cairo_surface_destroy(canvas);
  return dc;
}

// Children paint after their parent, over it, the lowest first.
void InvalidateVisibleChildren(HWND hwnd, const RECT& area) {
  for (HWND c : winapi::ChildrenBottomUp(hwnd)) {
    if (!IsWindowVisible(c)) continue;
    RECT r;
    GetWindowRect(c, &r);
    POINT tl{r.left, r.top};
    ScreenToClient(hwnd, &tl);
    RECT inParent{tl.x, tl.y, tl.x + (r.right - r.left), tl.y + (r.bottom - r.top)};
    RECT hit = Intersect(inParent, area);
    if (Empty(hit)) continue;
    // Back to coordinates counted from the child's own corner: a child at 20,20 that is hit from
    // 25,30 is invalidated from 5,10.
    OffsetRect(&hit, -inParent.left, -inParent.top);
    InvalidateRect(c, &hit, TRUE);
  }
}

}  // namespace

namespace winapi {

// Gives 1 only when the background was filled. A class without a brush gives 0, which as an answer
// to WM_ERASEBKGND means that the background is still to be erased.
LRESULT EraseWithClassBrush(HWND hwnd, HDC hdc) {
  char name[256];
  WNDCLASSA wc{};
  if (GetClassNameA(hwnd, name, sizeof name) <= 0 || !GetClassInfoA(0, name, &wc) || wc.hbrBackground == 0) return 0;
  RECT client;
  GetClientRect(hwnd, &client);
  return FillRect(hdc, &client, wc.hbrBackground) ? 1 : 0;
}

uint64_t ForeignFramesDrawn(HWND hwnd) { return CSurfaceShare::Instance().FramesOf(hwnd); }

}  // namespace winapi

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  if (!ps || !IsWindow(hwnd)) return 0;
  *ps = PAINTSTRUCT{};
  RECT client;
  GetClientRect(hwnd, &client);
  RECT update;
  // A WM_PAINT sent without an update region repaints the whole window.
  if (!GetUpdateRect(hwnd, &update, FALSE)) update = client;
  update = Intersect(update, client);
  // The update rectangle has to be read before this, which empties it. Validating before any
  // drawing also lets an invalidation made during the erase or the paint stay pending for the next
  // WM_PAINT.
  ValidateRect(hwnd, nullptr);
  HWND root = 0;
  ps->hdc = CanvasDc(hwnd, &update, root);
  ps->rcPaint = update;
  if (!ps->hdc) return 0;
  ps->fErase = SendMessageA(hwnd, WM_ERASEBKGND, WPARAM(ps->hdc), 0) ? FALSE : TRUE;
  // The parent's painting may run over its children, so those under the update area are marked to
  // paint again afterwards.
  InvalidateVisibleChildren(hwnd, update);
  return ps->hdc;
}

// Takes the painted area from rcPaint, so the caller must hand back the structure as BeginPaint
// filled it. The DC is deleted before the canvas is reported as painted.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  DeleteDC(ps->hdc);
  HWND root = GetAncestor(hwnd, GA_ROOT);
  if (root == 0) return TRUE;
  POINT o{0, 0}, ro{0, 0};
  ClientToScreen(hwnd, &o);
  ClientToScreen(root, &ro);
  RECT area = ps->rcPaint;
  // The difference of the two origins is the window's place on the canvas: a child at 30,40 with
  // an rcPaint of 0,0,10,10 reports 30,40,40,50.
  OffsetRect(&area, o.x - ro.x, o.y - ro.y);
  winapi::CanvasPainted(root, area);
  return TRUE;
}

HDC GetDC(HWND hwnd) {
  if (!IsWindow(hwnd)) return 0;
  if (DWORD owner = winapi::ForeignOwner(hwnd)) return winapi::ForeignWindowDc(hwnd, owner);
  HWND root = 0;
  return CanvasDc(hwnd, nullptr, root);
}

// Canvases hold client areas without frames, so this DC starts at the client corner as well.
HDC GetWindowDC(HWND hwnd) { return GetDC(hwnd); }

int ReleaseDC(HWND hwnd, HDC hdc) {
  auto dc = gdi::FindDc(hdc);
  // A memory DC is left alive here; DeleteDC is the call that ends one.
  if (!dc || dc->memory) return 0;
  if (DWORD owner = winapi::ForeignOwner(hwnd)) return winapi::ReleaseForeignDc(hwnd, hdc, owner);
  DeleteDC(hdc);
  HWND root = GetAncestor(hwnd, GA_ROOT);
  // Nothing records where a DC from GetDC was drawn on, so an area of 1048576 pixels each way
  // stands for the whole canvas.
  RECT all{0, 0, 1 << 20, 1 << 20};
  if (root) winapi::CanvasPainted(root, all);
  return 1;
}

BOOL RedrawWindow(HWND hwnd, const RECT* update, HRGN, UINT flags) {
  if (!IsWindow(hwnd)) return FALSE;
  if (flags & RDW_VALIDATE) ValidateRect(hwnd, update);
  if (flags & RDW_INVALIDATE) InvalidateRect(hwnd, update, (flags & RDW_ERASE) ? TRUE : FALSE);
  if (flags & RDW_UPDATENOW) {
    // Painting now: the window, then (as it invalidates them) its children.
    std::vector<HWND> pending{hwnd};
    // Works through the tree level by level. A window is updated before its children are
    // collected, because its painting is what invalidates them. With RDW_NOCHILDREN the loop ends
    // after the first entry, which is hwnd itself.
    while (!pending.empty()) {
      HWND w = pending.front();
      pending.erase(pending.begin());
      UpdateWindow(w);
      if (flags & RDW_NOCHILDREN) break;
      for (HWND c : winapi::ChildrenBottomUp(w)) {
        if (IsWindowVisible(c)) pending.push_back(c);
      }
    }
  }
  return TRUE;
}

BOOL SaveWindowPng(HWND hwnd, const char* path) {
  if (!path || !IsWindow(hwnd)) return FALSE;
  HWND root = 0;
  POINT origin;
  RECT visible;
  if (!winapi::PlaceOnCanvas(hwnd, root, origin, visible)) return FALSE;
  cairo_surface_t* canvas = winapi::AcquireCanvas(root);
  RECT client;
  GetClientRect(hwnd, &client);
  if (!canvas || Empty(client)) {
    // AcquireCanvas hands over a reference, so this early exit has to drop it too.
    if (canvas) cairo_surface_destroy(canvas);
    return FALSE;
  }
  cairo_surface_t* shot = cairo_image_surface_create(CAIRO_FORMAT_RGB24, client.right, client.bottom);
  cairo_t* cr = cairo_create(shot);
  // The negative offset brings the window's corner to 0,0 of the shot: for a child at 30,40 the
  // copy starts at canvas pixel 30,40. Parts of the window beyond the canvas stay black.
  cairo_set_source_surface(cr, canvas, -origin.x, -origin.y);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(canvas);
  std::vector<uint8_t> bytes;
  bool ok = gdi::EncodeImage(shot, gdi::ImageFormat::Png, 0, bytes);
  cairo_surface_destroy(shot);
  if (!ok) return FALSE;
  return gdi::WriteFileWhole(path, bytes) ? TRUE : FALSE;
}
