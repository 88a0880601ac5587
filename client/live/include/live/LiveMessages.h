// Window messages between the video window, the play cell, the grid and the
// page that owns the grid.
#pragma once

#include "winapi/wintypes.h"

constexpr UINT WM_CELL_SELECTED = 11024;      // wParam selection record or 0, lParam position
constexpr UINT WM_CELL_MAXIMIZE = 11025;      // lParam position, -1 restores
constexpr UINT WM_MAIN_MOUSE_MOVE = 11028;    // to the main window on every mouse move over video
constexpr UINT WM_PLAYBACK_BAR_COMMAND = 11034;  // wParam code, lParam position
constexpr UINT WM_DIGITAL_ZOOM_DOWN = 11036;  // wParam point, lParam client size
constexpr UINT WM_DIGITAL_ZOOM_MOVE = 11037;
constexpr UINT WM_DIGITAL_ZOOM_WHEEL_UP = 11038;
constexpr UINT WM_DIGITAL_ZOOM_WHEEL_DOWN = 11039;
constexpr UINT WM_LIVE_BAR_COMMAND = 11041;   // wParam code, lParam 0 bar / 1 panel, or position
constexpr UINT WM_LIVE_BAR_SLIDER = 11042;    // wParam slider position
constexpr UINT WM_ZOOM3D_DRAG = 11044;        // wParam start point, lParam current point
constexpr UINT WM_ZOOM3D_RELEASE = 11045;
constexpr UINT WM_PTZ_BUTTON = 11046;         // wParam PTZ code, lParam 0 press / 1 release
constexpr UINT WM_TIME_CORRECTION_CLOSED = 11055;
constexpr UINT WM_CELL_DRAG = 11056;          // from a cell: 1 down, 0 up; to the page: swapped (source, target)
constexpr UINT WM_GIS_HIGHLIGHT = 11063;      // (source, target) at every drop
constexpr UINT WM_GIS_HIGHLIGHT_ALL = 11065;  // (source, target) after a swap
constexpr UINT WM_CELL_SELECT_CAMERA = 11067; // wParam position
constexpr UINT WM_CELL_PTZ_FLAG = 12027;      // wParam 1..13, lParam value

constexpr UINT WM_CELLS_SWAPPED = WM_CELL_DRAG;


// The pair (a, b) of a message parameter: a in the low, b in the high 16 bits.
inline LPARAM MakePair(int a, int b) { return LPARAM((uint32_t(uint16_t(a))) | (uint32_t(uint16_t(b)) << 16)); }
inline int PairLow(uintptr_t v) { return int(int16_t(v & 0xFFFF)); }
inline int PairHigh(uintptr_t v) { return int(int16_t((v >> 16) & 0xFFFF)); }
