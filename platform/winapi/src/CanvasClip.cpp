/*
 * Exclusion rectangles start as screen rectangles and are shifted by the client origin of the root
 * window, so that they can be subtracted on its canvas as they are. They may overlap each other.
 */
#include "CanvasClip.h"

#include "winapi/winuser.h"

namespace winapi {
namespace {

// A window's rectangle on the canvas whose client area starts at `rootOrigin`.
RECT OnCanvas(HWND hwnd, POINT rootOrigin) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  OffsetRect(&r, -rootOrigin.x, -rootOrigin.y);
  return r;
}

}  // namespace

std::vector<HWND> ChildrenBottomUp(HWND parent) {
  std::vector<HWND> out;
  // GW_CHILD gives the top child and GW_HWNDNEXT goes down, so inserting at the front turns the
  // order round.
  for (HWND c = GetWindow(parent, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT)) out.insert(out.begin(), c);
  return out;
}

std::vector<RECT> ClipStyleExclusions(HWND hwnd, HWND root) {
  std::vector<RECT> out;
  POINT rootOrigin{0, 0};
  ClientToScreen(root, &rootOrigin);
  if (GetWindowLongA(hwnd, GWL_STYLE) & WS_CLIPCHILDREN) {
    for (HWND c = GetWindow(hwnd, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT)) {
      if (IsWindowVisible(c)) out.push_back(OnCanvas(c, rootOrigin));
    }
  }
  // A sibling above a parent covers this window too, hence the climb. The root's own siblings are
  // not looked at.
  for (HWND w = hwnd; w != 0 && w != root; w = GetAncestor(w, GA_PARENT)) {
    if (!(GetWindowLongA(w, GWL_STYLE) & WS_CLIPSIBLINGS)) continue;
    for (HWND above = GetWindow(w, GW_HWNDPREV); above != 0; above = GetWindow(above, GW_HWNDPREV)) {
      if (IsWindowVisible(above)) out.push_back(OnCanvas(above, rootOrigin));
    }
  }
  return out;
}

}  // namespace winapi
