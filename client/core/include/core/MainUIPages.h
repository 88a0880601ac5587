// The pages and lists the main dialog holds, handed to it before its window
// is made. A missing one stands in as the interface's own do-nothing page.
#pragma once

#include <functional>
#include <string>

#include "core/ICameraListWnd.h"
#include "core/IPicListWnd.h"
#include "core/IPlayBackPage.h"
#include "core/IPlayRealPage.h"
#include "winapi/wintypes.h"

struct MAINUI_PAGES {
  IPlayRealPage* live = nullptr;
  IPlayBackPage* playback = nullptr;
  ICameraListWnd* cameraList = nullptr;
  IPicListWnd* picList = nullptr;
  // The modal message box: mode 0 a notice, 1 a question; 1 for OK.
  std::function<int(HWND owner, const std::string& text, int mode)> messageBox;
  // Menu items 100 (the settings dialog) and 300 (the about box, modal).
  std::function<void()> showConfig;
  std::function<void(HWND owner)> showAbout;
  // The toast window's text notice (launch errors).
  std::function<void(const std::string& text)> showTextNotify;
  // Makes the dialogs the main dialog holds (settings, toast, message list)
  // once its own window exists.
  std::function<void(HWND dialog)> createChildDialogs;
  // The expand pop-up at the play area's edge (a tool-window pop-up owned by
  // the dialog); 0 when there is none.
  std::function<HWND(HWND dialog)> createExpandPopup;
  // The tool-check channel of the browser controls: writes one text, a
  // negative answer when the channel is not there.
  std::function<int(const std::string& text)> toolCheckWrite;
};
