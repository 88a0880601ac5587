// The icons a top-level window shows the desktop (a window manager's task
// bar and window list), and an icon's pixels as the desktop takes them.
#pragma once

#include <cstdint>
#include <vector>

#include "winapi/winuser.h"

namespace winapi {

struct DesktopIcons {
  HICON big = 0;
  HICON small = 0;
  bool operator==(const DesktopIcons&) const = default;
};

// The window's own icons (WM_SETICON), each kind it has none of from its
// class. Takes the hub's mutex: called without it.
DesktopIcons DesktopIconsOf(HWND hwnd);

// The icon's pixels, row by row from the top, each 0xAARRGGBB with the
// colour not multiplied by its alpha; false when the handle is no icon.
bool IconPixels(HICON icon, int& width, int& height, std::vector<uint32_t>& argb);

}  // namespace winapi
