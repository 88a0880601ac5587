// What the dialog tests share: the client's skin, one real worker for the
// whole test program, the message pump the client's loops run (with the
// dialogs' key pre-translation) and xdotool run beside it, scripted answers
// to modal boxes, and the pictures of the windows.
#pragma once

#include <deque>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "WorkerTestSupport.h"
#include "XdoTool.h"
#include "mfc/afxwin.h"
#include "solvind32/CSkinTestDriver.h"

// Opens the client's skin once for the process.
void OpenClientSkin();
// Handles every queued message as the client's loop does.
void PumpAfx();
// Pumps until done() holds or limitMs pass.
bool PumpAfxUntil(const std::function<bool()>& done, DWORD limitMs = 10000);

// The visible window of this process whose form has a control of that name.
HWND FindFormWithControl(const char* controlName);
// Steps run one a timer tick, inside whatever modal loop is running.
void Script(std::deque<std::function<void()>> steps);
bool ScriptDone();

// The text of the next message box, answered with `button`; empty when none
// came.
struct BoxAnswer {
  std::string text;
  bool shown = false;
};
void AnswerNextBox(BoxAnswer* answer, const char* button = "MsBtnOK");

// Registers the command of a scheme ("<scheme>\\shell\\open\\command") as a
// program in `folder`, written there when `present`; the registry must point
// at a test folder (KAVREL_REGISTRY).
bool RegisterToolProgram(const char* scheme, const std::filesystem::path& folder, bool present);

// Writes the window's picture to the build's artifacts folder.
void SaveArtifact(HWND hwnd, const std::string& name);
// Runs xdotool while this thread handles its messages as the client's loop
// does: the windows answer the input while the tool waits.
bool XdoTool(const XdoArgs& args);

// The worker of key 1, started once and registered with the client window.
WorkerClient& SharedWorker();
// Waits until the worker's log holds `line`.
bool WaitWorkerLog(const std::string& line, DWORD limitMs = 10000);
int CountInWorkerLog(const std::string& text);

// A top-level window that keeps the numbers of the messages posted to it.
class CRecordingWnd {
 public:
  CRecordingWnd();
  ~CRecordingWnd();
  HWND Wnd() const { return hwnd_; }
  int Count(UINT msg) const;
  std::vector<MSG> msgs;

 private:
  static LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  HWND hwnd_ = 0;
};
