/*
 * Lets a test run the client's message handling on its own thread and still act while a modal loop
 * has control. Script fills one process-wide queue that a 5 ms timer empties, and AnswerNextBox
 * uses it to look for a message box until one appears. Since there is a single queue, a new script
 * replaces whatever was still waiting. The skin and the worker are made on first use and then
 * shared by later tests, while each CRecordingWnd keeps its own list of messages.
 */
#include "DialogTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "Screenshots.h"
#include "core/WorkProcessMgr.h"
#include "solvind32/Solvind32.h"
#include "winapi/registry.h"

namespace {

// The private folders are set before the first window is made, as the window
// layer picks its directory then.
const bool g_foldersSet = !TestRoot().empty();

std::deque<std::function<void()>> g_steps;

void Tick(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  if (g_steps.empty()) {
    KillTimer(hwnd, id);
    return;
  }
  // The step leaves the queue before it runs. It may call Script, which replaces the queue, or
  // open a modal loop in which Tick is entered again; a step still at the front would then be
  // destroyed while running or run twice.
  auto step = std::move(g_steps.front());
  g_steps.pop_front();
  step();
}

}  // namespace

void OpenClientSkin() {
  // The result is kept, so a failed opening is reported to every caller and never tried again.
  static bool opened = OpenSkinA("Skin\\MainUI_Blue\\Kavrel.dui", "Skin\\MainUI_Blue\\Default.skn", 0, 0, 0) != nullptr;
  ASSERT_TRUE(opened);
}

void PumpAfx() {
  MSG msg;
  // The message is only peeked at, as AfxPumpMessage fetches it itself. A WM_QUIT is left in the
  // queue and ends the loop.
  while (PeekMessageA(&msg, 0, 0, 0, PM_NOREMOVE)) {
    if (msg.message == WM_QUIT || !AfxPumpMessage()) break;
  }
}

bool PumpAfxUntil(const std::function<bool()>& done, DWORD limitMs) {
  const DWORD start = GetTickCount();
  while (!done()) {
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
    // 32 ms.
    if (GetTickCount() - start > limitMs) return false;
    PumpAfx();
    Sleep(2);
  }
  return true;
}

HWND FindFormWithControl(const char* controlName) {
  struct Search {
    const char* name;
    HWND found;
  } search{controlName, 0};
  EnumWindows(
      [](HWND hwnd, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        CSkinForm* form = SkinForm_FromWindow(hwnd);
        if (pid == GetCurrentProcessId() && form != nullptr && IsWindowVisible(hwnd) &&
            SkinForm_FindControl(form, SKIN_FIND_CONTROL, s->name, true) != nullptr) {
          s->found = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void Script(std::deque<std::function<void()>> steps) {
  g_steps = std::move(steps);
  // Setting the same window and id again restarts the one timer instead of adding another. With an
  // empty list this cancels the script, and the next tick stops the timer.
  SetTimer(CSkinTestDriver::TimerWindow(), 1, 5, Tick);
}

// The last step is taken off before it runs, so this is already true while that step is at work.
bool ScriptDone() { return g_steps.empty(); }

void AnswerNextBox(BoxAnswer* answer, const char* button) {
  Script({[answer, button] {
    HWND box = FindFormWithControl("MsCenterTextInfo");
    if (box == 0) {
      // With no box yet, the next tick calls AnswerNextBox again, which queues a new look for the
      // tick after. `answer` and `button` are kept as pointers and must stay valid until the box
      // is answered or the script replaced.
      g_steps.push_front([answer, button] { AnswerNextBox(answer, button); });
      return;
    }
    CSkinTestDriver driver(box);
    answer->shown = true;
    answer->text = driver.Text("MsCenterTextInfo");
    // The click is posted, so the box's own loop handles it after this step has returned.
    driver.PostClick(button);
  }});
}

void SaveArtifact(HWND hwnd, const std::string& name) {
  // Child windows paint over the form before the picture is taken.
  PaintWithChildren(hwnd);
  EXPECT_TRUE(SaveWindowShot(hwnd, ArtifactPath(name + ".png"))) << name;
}

bool XdoTool(const XdoArgs& args) { return XdotoolWhilePumping(args, PumpAfxUntil); }

WorkerClient& SharedWorker() {
  static WorkerClient* client = [] {
    // The dialogs and cells need no platform: the worker draws its test picture.
    setenv("VELLICOR_TEST_PICTURE", "1", 1);
    auto* c = new WorkerClient(TestRoot() / "client");
    c->WriteTable(WorkerClient::Item(1, true));
    CWorkProcessMgr::GetInstance()->InitProcess(c->Wnd(), c->Folder());
    // A worker built with a sanitizer on a loaded machine takes long to start.
    if (!c->PumpUntil([c] { return !c->registeredKeys.empty(); }, 60000)) {
      // A timeout fails the current test but still returns the client, so later tests neither wait
      // again nor start a second worker.
      ADD_FAILURE() << "the worker did not register within 60 s";
    }
    return c;
  }();
  return *client;
}

bool WaitWorkerLog(const std::string& line, DWORD limitMs) {
  return SharedWorker().PumpUntil([&] { return ReadWorkerLog().find(line) != std::string::npos; }, limitMs);
}

int CountInWorkerLog(const std::string& text) {
  const std::string log = ReadWorkerLog();
  int count = 0;
  // The search goes on one character after each hit, so overlapping matches count too: "aa" is
  // found twice in "aaa".
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
  return count;
}

CRecordingWnd::CRecordingWnd() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = WndProc;
  wc.lpszClassName = "DialogTestRecorder";
  // Each further recorder registers the same class again; that call fails and the first
  // registration goes on serving.
  RegisterClassA(&wc);
  hwnd_ = CreateWindowExA(0, "DialogTestRecorder", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, this);
}

CRecordingWnd::~CRecordingWnd() { DestroyWindow(hwnd_); }

int CRecordingWnd::Count(UINT msg) const {
  int n = 0;
  for (const MSG& m : msgs) n += m.message == msg ? 1 : 0;
  return n;
}

LRESULT CRecordingWnd::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    SetWindowLongPtrA(hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
  }
  auto* self = reinterpret_cast<CRecordingWnd*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  // Messages that arrive before WM_NCCREATE has stored the object find a null pointer and are not
  // kept. System messages below WM_USER are left out as well, so Count gives 0 for them.
  if (self != nullptr && msg >= WM_USER) self->msgs.push_back(MSG{hwnd, msg, wParam, lParam, 0, {}});
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

bool RegisterToolProgram(const char* scheme, const std::filesystem::path& folder, bool present) {
  const std::filesystem::path program = folder / (std::string(scheme) + ".exe");
  // Without `present` the command is still registered but names a program this call did not write.
  if (present) std::ofstream(program) << "#!/bin/sh\n";
  HKEY key = 0;
  const std::string sub = std::string(scheme) + "\\shell\\open\\command";
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, sub.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const std::string command = "\"" + program.string() + "\" \"%1\"";
  // The null name sets the key's default value, and the size includes the ending zero that REG_SZ
  // data carries.
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                 static_cast<DWORD>(command.size() + 1));
  RegCloseKey(key);
  return true;
}
