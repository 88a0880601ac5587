/*
 * Moves a window so that its middle lies on that of a given window, else of its parent, else of
 * the work area, keeping size, z-order and activation.
 */
#include "winapi/CenterWindowOver.h"

#include "winapi/winuser.h"

void CenterWindowOver(HWND hwnd, HWND over) {
  if (over == 0) over = ::GetParent(hwnd);
  RECT area{};
  if (over != 0) {
    ::GetWindowRect(over, &area);
  } else {
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  }
  RECT mine{};
  ::GetWindowRect(hwnd, &mine);
  POINT at{area.left + (area.right - area.left - (mine.right - mine.left)) / 2,
           area.top + (area.bottom - area.top - (mine.bottom - mine.top)) / 2};
  HWND parent = ::GetParent(hwnd);
  // SetWindowPos takes a child's position in its parent's client coordinates.
  if ((GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) && parent) ::ScreenToClient(parent, &at);
  ::SetWindowPos(hwnd, 0, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
