// The wall plug-in's interface table, returned by its export at ordinal 2
// (GetToWallInstance). The slots stand in this order; the client calls
// Initialize, SetText, StopRealPlay and ShowWndUI.
#pragma once

#include <cstdint>

#include "pendrova/TvwallListNode.h"
#include "pendrova/TvwallParamInfo.h"
#include "winapi/wintypes.h"

struct ToWallInstance {
  int (*Initialize)(tagUITvwallListNode* first);  // null = no walls
  void (*Uninitialize)();
  int (*SetText)(const char* cameraIndexCode);
  int (*StopRealPlay)(TVWALL_PARAM_INFO wnd);
  int (*ShowWndUI)(HWND parent, const RECT* rect, TVWALL_PARAM_INFO* out, int* playbackHandle);
  int (*InputData)(int playbackHandle, int dataType, BYTE* data, DWORD length);
  int (*StopPBToWall)(int playbackHandle);
  int (*SpeedToWall)(int playbackHandle, int speedStep);
  int (*GetPassiveStatus)(int playbackHandle);
  int (*PauseToWall)(int playbackHandle, int pause);
  int (*ResetData)(int playbackHandle);
};

// The export at ordinal 2.
using GetToWallInstanceFn = ToWallInstance* (*)();
constexpr uint16_t kGetToWallInstanceOrdinal = 2;
