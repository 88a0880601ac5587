// The engine loaded by name as its callers load it, an owner window that
// records every notification (freeing each payload once) and the mouse as
// posted messages at client points.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Ambrevo.h"
#include "winapi/windows.h"

// One typed pointer per export, bound by GetProcAddress.
struct AmbrevoApi {
  HMODULE module = 0;
#define AMBREVO_FN(name) decltype(&::name) name = nullptr;
#include "AmbrevoExports.inc"
#undef AMBREVO_FN

  bool Load() {
    module = LoadLibraryA("Ambrevo.dll");
    if (module == 0) return false;
    bool all = true;
#define AMBREVO_FN(name)                                                              \
  name = reinterpret_cast<decltype(name)>(GetProcAddress(module, BoundName(#name))); \
  all = all && name != nullptr;
#include "AmbrevoExports.inc"
#undef AMBREVO_FN
    return all;
  }
  // Four functions are bound by the decorated names they were published under.
  static const char* BoundName(const char* name) {
    static const std::map<std::string, std::string> decorated = {
        {"Layout_GetSpliceWndPos", "_Layout_GetSpliceWndPos@8"},
        {"Layout_SetCruiseWndPos", "_Layout_SetCruiseWndPos@16"},
        {"Layout_SetWndName", "_Layout_SetWndName@12"},
        {"Layout_SetCruiseWndName", "_Layout_SetCruiseWndName@16"}};
    auto it = decorated.find(name);
    return it == decorated.end() ? name : it->second.c_str();
  }
};

AmbrevoApi& Api();

struct Note {
  UINT msg;
  WPARAM wParam;
  int first;
  int second;
};

// The owner window of the layouts: a pop-up at the screen origin.
class Owner {
 public:
  Owner(int width = 800, int height = 800);
  ~Owner();
  HWND hwnd() const { return m_hwnd; }

  std::vector<Note> notes;
  // Replies to sent notifications, by message; 0 when none is set.
  std::map<UINT, LRESULT> replies;
  // Runs inside the handler of a sent notification.
  std::function<void(UINT)> onSent;

  std::vector<UINT> Messages() const;
  void Clear() { notes.clear(); }
  static bool HasPayload(UINT msg);

 private:
  static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  HWND m_hwnd = 0;
};

void PumpMessages();
// Moves the cursor there and posts the button message to the window.
void PostMouse(HWND wnd, UINT msg, int x, int y);
// Press, optional moves, release; pumped.
void Drag(HWND wnd, int x0, int y0, int x1, int y1);
void Click(HWND wnd, int x, int y);

// A layout handle over the owner, shown and sized.
LayoutHandle MakeLayout(const Owner& owner, int width, int height, int rows = 4, int cols = 4);

// Repaints the window with its children and writes it to the build's
// artifacts folder.
void SaveArtifact(HWND hwnd, const std::string& name);
// The colour at a client point of a window, as 0xRRGGBB.
uint32_t PixelAt(HWND hwnd, int x, int y);

// Answers the next splice dialog with a click on `button` from a timer
// while its modal run goes on, and keeps what it saw.
struct SpliceAnswer {
  std::string button = "btnOK";
  std::string dialogClass;  // "CSpliceWnd" or "CSpliceWndSmall"
  RECT rect{0, 0, 0, 0};
  int frameWidth = -1;      // of "fmSplice", small dialogs only
  bool answered = false;
};
void AnswerSpliceDialog(SpliceAnswer* answer);
