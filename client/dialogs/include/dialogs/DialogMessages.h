// Window messages the client's small dialogs and pop-ups post to their owners.
#pragma once

#include "winapi/windows.h"

constexpr UINT WM_ARRANGE_MODE_SELECT = 11027;  // wParam the layout key (0, 1, 2)
constexpr UINT WM_EXPAND_INFO = 11029;          // wParam 0 widen the video area, 1 show the pane
constexpr UINT WM_CALENDAR_TIME = 11033;        // wParam the slot, lParam the chosen time
constexpr UINT WM_SNAP_MODE_SELECT = 11043;     // wParam 0 one picture, 1 a series
constexpr UINT WM_TIME_CORRECT_CLOSED = 11055;  // to the play cell: its bar button goes off
constexpr UINT WM_MINIUI_CONFIG_CHANGED = 11073;  // the compact player re-reads its bar settings

// Resource templates the owners create the dialogs with.
constexpr UINT IDD_CONFIG_DLG = 104;
constexpr UINT IDD_SNAP_MODE_DLG = 105;
constexpr UINT IDD_TIME_CORRECT_DLG = 108;
constexpr UINT IDD_MY_MESSAGE_BOX = 111;
constexpr UINT IDD_AUTO_NOTIFY_DLG = 111;
