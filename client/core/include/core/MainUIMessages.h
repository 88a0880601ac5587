// Window messages of the main dialog: what the worker, the debug tool, a
// second launch, the host control, the skin and the pages send it, and what
// it sends to its pages and the host.
#pragma once

#include "winapi/wintypes.h"

constexpr UINT WM_SKIN_CTRL_NOTIFY = 1028;       // wParam the clicked skin control
constexpr UINT WM_OCX_WND_NOTIFY = 0x864;        // to the host window in embedded mode
constexpr UINT WM_SHOW_MAINUI = 2040;            // bring the dialog forward
constexpr UINT WM_SHOW_CONFIG = 5152;            // "PopupMenuMain": wParam 100, 200 or 300
constexpr UINT WM_TOOL_CAPTURE = 11022;          // debug tool: lParam the capture flag
constexpr UINT WM_TOOL_DEBUG = 11023;            // debug tool: wParam its window, 0 = off
constexpr UINT WM_SWITCH_PAGE = 11026;           // wParam 0 live page, 1 playback page
constexpr UINT WM_LAYOUT_CHOSEN = 11027;         // to a page: wParam the layout key
constexpr UINT WM_SHOW_EXPAND_BUTTON = 11028;
constexpr UINT WM_TOGGLE_INFO_PANE = 11029;      // wParam 1 show, 0 hide
constexpr UINT WM_PLAY_CAMERA = 11030;           // wParam record id, lParam heap PLAY_TASK_INFO
constexpr UINT WM_INIT_CAMERA_RESULT = 11035;    // wParam PLAY_TASK_INFO*, lParam result 0-3
constexpr UINT WM_OPEN_LOCAL_FILE = 11052;       // wParam heap PICLIST_ITEM_INFO
constexpr UINT WM_RECORD_DOWNLOAD = 11053;       // wParam heap RECORD_SPAN_REQUEST
constexpr UINT WM_PROC_CMDLINE = 11062;
constexpr UINT WM_GIS_HIGHLIGHT = 11063;         // to a page: the resolved cell
constexpr UINT WM_GIS_HIGHLIGHT_ALL = 11065;     // to a page
constexpr UINT WM_START_PREVIEW_CYCLE = 11066;
constexpr UINT WM_CELL_SELECT_CAMERA = 11067;    // wParam the camera's index code text
constexpr UINT WM_WEBSOCKET_SEND = 11074;        // wParam the text
constexpr UINT WM_SHOW_PTZ_PANEL = 11075;
constexpr UINT WM_REINIT_MAINUI = 11077;
constexpr UINT WM_WORKER_ENDED = 11078;          // from the worker manager: wParam the key, lParam the worker's id

// dwData of a second launch's WM_COPYDATA; the worker's records are in
// WorkResultMsg.h.
constexpr ULONG_PTR COPYDATA_CMDLINE = 1;

// Timers of the main dialog.
constexpr UINT_PTR TIMER_EXPAND_WATCH = 0;
constexpr UINT_PTR TIMER_HOST_WATCH = 88;
constexpr UINT HOST_WATCH_MS = 4000;

// The main dialog's title (UTF-8), by which a second launch finds it.
constexpr char MAINUI_TITLE_UTF8[] = "平台播放器";
