// The live page's stand-in for the PTZ panel and its editors: keeps every
// PTZ command they send it, with the cell index it came with, and the
// cruise-path queries and paths.
#pragma once

#include <vector>

#include "live/CPTZWnd.h"
#include "mfc/afxwin.h"

class CPtzPage : public CWnd {
 public:
  std::vector<PTZ_CMD_INFO> sent;
  std::vector<LPARAM> cells;
  std::vector<CRUISE_QUERY_PARAM> queries;
  std::vector<CRUISE_PATH_INFO> paths;
  BOOL CreatePage() {
    RECT r{40, 40, 640, 520};
    return CreateEx(0, nullptr, "PtzLivePage", WS_POPUP | WS_VISIBLE, r, nullptr, 0);
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PTZ_COMMAND) {
      sent.push_back(*reinterpret_cast<const PTZ_CMD_INFO*>(wParam));
      cells.push_back(lParam);
      return 0;
    }
    if (message == WM_PTZ_CRUISE_QUERY) {
      queries.push_back(*reinterpret_cast<const CRUISE_QUERY_PARAM*>(wParam));
      return 0;
    }
    if (message == WM_PTZ_CRUISE_SET) {
      paths.push_back(*reinterpret_cast<const CRUISE_PATH_INFO*>(wParam));
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};
