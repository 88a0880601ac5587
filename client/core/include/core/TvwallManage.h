// The binding of the video-wall plug-in: its interface table (the export at
// ordinal 2 of "Pendrova.dll"), the platform's wall list handed to it before
// each send-to-wall dialog, and the few slots the pages use. Lives until the
// process ends; the plug-in is never uninitialised.
#pragma once

#include <string>

#include "pendrova/ToWallInstance.h"
#include "pendrova/TvwallParamInfo.h"
#include "winapi/wintypes.h"

class CTvwallManage {
 public:
  static constexpr const char* kPluginName = "Pendrova.dll";

  static CTvwallManage* GetInstance();

  // Binds the plug-in when needed and hands it the wall list. Always -1;
  // the callers go on regardless.
  int Init();
  // Binds the table of the given library unless one is bound already; the
  // table, or null when the library or its export is missing.
  ToWallInstance* BindPlugin(const char* libraryName);
  int SetText(const std::string& cameraIndexCode);
  // 0 when the user chose a wall window (written to out), else -1.
  int ShowWndUI(HWND parent, RECT* rect, TVWALL_PARAM_INFO* out);
  int StopRealPlay(const TVWALL_PARAM_INFO& wnd);

 private:
  CTvwallManage() = default;

  ToWallInstance* m_pToWallInstance = nullptr;
  TVWALL_PARAM_INFO m_tvwallParam;
};
