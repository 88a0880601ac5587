// The page window the grid tests put a grid into: it records every message
// the grid sends or posts to it.
#pragma once

#include <string>
#include <vector>

#include "Screenshots.h"
#include "core/ColorMgr.h"
#include "live/CPlayMultiWnd.h"
#include "solvind32/CSkinTestDriver.h"
#include "solvind32/Solvind32.h"
#include "winapi/Canvas.h"
#include "winapi/winuser.h"

struct PageMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class CTestPage : public CWnd {
 public:
  std::vector<PageMessage> received;
  // Also the mouse messages forwarded with (0, 0), and the presses forwarded
  // with where they happened.
  bool recordMouse = false;

  BOOL CreatePage(int x, int y, int width, int height) {
    RECT r{x, y, x + width, y + height};
    return CreateEx(0, nullptr, "LivePage", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, r, nullptr, 0);
  }
  std::vector<PageMessage> Of(UINT message) const {
    std::vector<PageMessage> out;
    for (const PageMessage& m : received)
      if (m.message == message) out.push_back(m);
    return out;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    bool forwardedMouse = recordMouse && message >= WM_MOUSEMOVE && message <= WM_LBUTTONUP &&
                          (lParam == 0 || (message == WM_LBUTTONDOWN && wParam == MK_LBUTTON));
    if ((message >= 11000 && message < 12100) || forwardedMouse) {
      received.push_back({message, wParam, lParam});
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

inline void PumpLive() { CSkinTestDriver::Pump(); }

// How long a test waits for what the worker does (start answers, pictures it
// draws): a worker built with a sanitizer on a loaded machine is slow, and a
// wait on a condition ends as soon as it holds.
constexpr DWORD kWorkerAnswerMs = 60000;

// The skin the bars are drawn from, opened once for the whole run.
inline void OpenLiveSkin() {
  static bool opened = [] {
    CColorMgr::GetInstance()->InitColorTable();
    return OpenSkinA("skin/MainUI/Kavrel.dui", "skin/MainUI/Default.skn", 0, 0, 0) != nullptr;
  }();
  (void)opened;
}

