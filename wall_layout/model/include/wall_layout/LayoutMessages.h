// Message numbers between the layout model, its layout window and the
// window's owner. Payload records are {int first; int second} where the
// layout window notifies its owner; the model's own messages carry plain
// values (and one rectangle pointer valid during the call).
#pragma once

#include "winapi/wintypes.h"

// From the model to its layout window.
constexpr UINT WM_LAYOUT_SPLICE_CLOSE = 0x410;      // posted: joint head, 0
constexpr UINT WM_LAYOUT_CRUISE_OPEN = 0x41E;       // sent: key, const RECT* (bounds)
constexpr UINT WM_LAYOUT_DRAW_TOO_SMALL = 0x421;    // sent: 0, 0
constexpr UINT WM_LAYOUT_PLAN_ADD = 0x52E;          // sent: (window << 16) + sub, -1; reply = number
constexpr UINT WM_LAYOUT_PLAN_REMOVED = 0x52F;      // posted: (window << 16) + sub, removed number
constexpr UINT WM_LAYOUT_VIEW_SELECT = 0x530;       // posted: 0, 0
constexpr UINT WM_LAYOUT_RESIZE_REQUEST = 0x531;    // sent: width, height

// From the layout window to its owner.
constexpr UINT WM_LAYOUT_CAN_MERGE = 0x40B;
constexpr UINT WM_LAYOUT_CAN_UNMERGE = 0x40C;
constexpr UINT WM_LAYOUT_NO_MERGE = 0x40D;
constexpr UINT WM_LAYOUT_SPLICE_DONE = 0x40E;
constexpr UINT WM_LAYOUT_SPLICE_CANCEL = 0x40F;
constexpr UINT WM_LAYOUT_CRUISE_CLOSE = 0x41F;
constexpr UINT WM_LAYOUT_CRUISE_MOVED = 0x420;
constexpr UINT WM_LAYOUT_DBLCLK = 0x43C;
constexpr UINT WM_LAYOUT_LBUTTONUP = 0x43D;
constexpr UINT WM_LAYOUT_RBUTTONUP = 0x43E;
constexpr UINT WM_LAYOUT_SWAPPED = 0x43F;
constexpr UINT WM_LAYOUT_SELECTED = 0x440;
constexpr UINT WM_LAYOUT_TB_PAUSE = 0x4C8;
constexpr UINT WM_LAYOUT_TB_PLAY = 0x4C9;
constexpr UINT WM_LAYOUT_TB_STOP = 0x4CA;
constexpr UINT WM_LAYOUT_TB_SPEED = 0x4CB;

// Within the layout window and its cruise windows.
constexpr UINT WM_LAYOUT_CRUISE_CLICK = 0x52D;
constexpr UINT WM_LAYOUT_STATE_CHANGED = 0x536;
constexpr UINT WM_LAYOUT_TB_LEAVE = 0x537;
constexpr UINT WM_LAYOUT_CRUISE_TB = 0x538;
constexpr UINT WM_LAYOUT_TB_CLICK = 0x539;
constexpr UINT WM_LAYOUT_CRUISE_TOP = 0x53A;

// wParam of the plan messages: window in the high word, sub in the low word,
// as a 32-bit value (sub -1 becomes 0xFFFF).
constexpr WPARAM MakePlanWParam(int window, int sub) {
  return static_cast<WPARAM>(static_cast<uint32_t>(
      (static_cast<uint32_t>(window) << 16) + (static_cast<uint32_t>(sub) & 0xFFFFu)));
}
