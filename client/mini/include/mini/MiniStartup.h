// The compact player's start-up run: parse the launch request, connect the
// platform, log in and fetch the camera, on a thread of its own.
//
// The run never touches the dialog's windows. What the user interface must
// do (progress texts, mode, title, camera record) is queued here and the
// dialog is told by a posted message without a pointer, which it drains on
// its own thread. The run and the dialog share this object; once the dialog
// has let go of it (Detach), the run posts nothing more and ends on its own
// with the object it still holds.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "core/TaskBeginInfo.h"
#include "winapi/wintypes.h"

// Posted to the dialog when steps are queued.
constexpr UINT WM_MINI_STARTUP_STEP = 11090;
constexpr UINT WM_MINI_PLAY_REAL = 11069;
constexpr UINT WM_MINI_PLAY_BACK = 11070;

struct MINI_STARTUP_STEP {
  enum Kind { kProgress, kMode, kEasyMode, kCamera } kind = kProgress;
  std::string text;  // progress text (GBK), or the camera name for kCamera
  int value = 0;     // mode (0 live, 1 playback) or easy-mode flag
  TASK_BEGIN_INFO camera;
};

class CMiniStartup : public std::enable_shared_from_this<CMiniStartup> {
 public:
  // Starts the run for `cmdLine`; steps are announced to `dialog`.
  static std::shared_ptr<CMiniStartup> Start(HWND dialog, const std::string& cmdLine);

  // User-interface thread: the oldest queued step (one per posted message,
  // so each text is on screen before the next); false when none is queued.
  bool TakeStep(MINI_STARTUP_STEP& out);
  // Waits at most `ms` for the run to end, then lets go of the dialog: true
  // when the run had ended.
  bool WaitAndDetach(int ms);
  bool Finished() const;
  // Waits for the run to end, for those that must outlive it (tests).
  bool WaitFinished(int ms) const;
  // 1 after a full start-up, 0 after a failure (meaningful once finished).
  int Result() const;

 private:
  CMiniStartup(HWND dialog, std::string cmdLine) : m_dialog(dialog), m_cmdLine(std::move(cmdLine)) {}
  void Run();
  int InitParam();
  int Login(TASK_BEGIN_INFO& camera);
  void Progress(const char* utf8);
  void Push(MINI_STARTUP_STEP step);
  void Post(UINT message, WPARAM wParam, LPARAM lParam);

  mutable std::mutex m_lock;
  mutable std::condition_variable m_ended;
  HWND m_dialog;
  const std::string m_cmdLine;
  std::deque<MINI_STARTUP_STEP> m_steps;
  bool m_detached = false;
  bool m_finished = false;
  int m_result = 0;
};
