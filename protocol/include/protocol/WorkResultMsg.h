// Messages a worker posts to the windows named in its commands, and the
// dwData numbers of the WM_COPYDATA records it sends. "Key" is the window
// key of the cell (PlayWndKey.h).
#pragma once

#include "winapi/wintypes.h"

// wParam key 100+i; lParam 0 or 1 records found, any other value an error code.
constexpr UINT WM_PLAY_RECORD_QUERY_RESULT = 2025;
// wParam cell index 0..24; lParam play time (or position in a local file), 0 ignored.
constexpr UINT WM_PLAYBACK_TIME = 2028;
// wParam key.
constexpr UINT WM_PLAY_CELL_REDRAW = 2029;
// wParam key; lParam error code, 0 = playing.
constexpr UINT WM_PLAY_START_RESULT = 2030;
// wParam key 200+i; lParam low 16 bits elapsed, high 16 bits total seconds.
constexpr UINT WM_INSTANT_PLAYBACK_PROGRESS = 2031;
// wParam the download's row id; lParam percent, -1 failed, 100 finished.
constexpr UINT WM_DOWNLOAD_PROGRESS = 2032;
// wParam low 16 bits key 100+i, high 16 bits the length of the local file played.
constexpr UINT WM_PLAYBACK_FILE_LENGTH = 2033;
// To the cell's video window: wParam picture width, lParam picture height.
constexpr UINT WM_VIDEO_SIZE = 2034;
// wParam key: the cell keeps only its snapshot and clip buttons.
constexpr UINT WM_PLAY_BAR_STATE = 2038;
// wParam key 100+i; lParam the record type now being played.
constexpr UINT WM_PLAYBACK_ACTIVE_TYPE = 2041;
// wParam key 200+i; lParam a value that the cell keeps.
constexpr UINT WM_PLAY_CELL_FLAG = 2044;
// wParam the request's row id; lParam the tool's start result: 0, 13005, -1 or a play error code.
constexpr UINT WM_DOWNLOAD_TOOL_RESULT = 2035;
// To the compact player: wParam 100.
constexpr UINT WM_PLAYBACK_END = 2045;

// WM_COPYDATA results (dwData).
constexpr ULONG_PTR PLAY_COPYDATA_SEGMENT = 0;    // RECORD_SEGMENT_INFO
constexpr ULONG_PTR PLAY_COPYDATA_SNAPFILE = 3;   // SNAP_FILE_INFO
constexpr ULONG_PTR COPYDATA_IMPACT = 8;          // IMPACT_RESULT_INFO
constexpr ULONG_PTR PLAY_COPYDATA_TALK = 9;       // TALK_RESULT_INFO
constexpr ULONG_PTR PLAY_COPYDATA_CELLSTATE = 11; // one int, to the video window
constexpr ULONG_PTR COPYDATA_PTZ_RESULT = 2042;   // PTZ_RESULT_INFO
constexpr ULONG_PTR COPYDATA_CRUISE_RESULT = 2043;  // CRUISE_RESULT_INFO
