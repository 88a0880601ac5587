// A top-level window of the test process standing in for another program
// (the debug tool, the host control): it keeps every message and copy-data
// record it gets, which arrive while the test waits in SendMessage or pumps.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "winapi/windows.h"

struct StandInMessage {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

class StandInWindow {
 public:
  explicit StandInWindow(const char* caption);
  ~StandInWindow();
  StandInWindow(const StandInWindow&) = delete;
  StandInWindow& operator=(const StandInWindow&) = delete;

  HWND Wnd() const { return hwnd_; }
  // The messages from WM_USER up that the program it stands in for takes
  // from the client (the window admits nothing else from other processes).
  void Admit(std::initializer_list<UINT> messages);
  void Destroy();
  // Handles this thread's messages for up to limitMs, until done() holds.
  template <class Done>
  bool PumpUntil(Done done, int limitMs = 20000);

  std::vector<StandInMessage> messages;  // WM_USER and above
  std::vector<std::pair<ULONG_PTR, std::string>> copyData;

 private:
  static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  HWND hwnd_ = 0;
};

bool PumpOnce();

template <class Done>
bool StandInWindow::PumpUntil(Done done, int limitMs) {
  for (int waited = 0; waited < limitMs; waited += 5) {
    PumpOnce();
    if (done()) return true;
    Sleep(5);
  }
  return done();
}
