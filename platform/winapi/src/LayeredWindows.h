// What SetLayeredWindowAttributes set for each layered window.
#pragma once

#include "winapi/wintypes.h"

namespace winapi {

struct LayeredLook {
  COLORREF key = 0;
  BYTE alpha = 255;
  DWORD flags = 0;
};

// False for a window that set none (or is gone).
bool LayeredLookOf(HWND hwnd, LayeredLook* look);

}  // namespace winapi
