/*
 * Plays a list of cameras in turns by posting one live request per camera to the main window,
 * either once on the caller's thread or repeatedly on a cycle thread. The list, settings and
 * position sit in a State that manager and thread share through shared pointers, so a thread left
 * behind never loses it. Each started cycle has its own Run with the stop flag, guarded by the
 * State's mutex. The run pointer itself has no lock, so starting, stopping and IsCycling belong on
 * one thread.
 */
#include "core/PreviewCycleMgr.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/PlayTaskInfo.h"
#include "core/TaskInfoMgr.h"

namespace {

constexpr int kNoCursor = -1;  // the end position: after every change of the list
constexpr auto kStopWait = std::chrono::milliseconds(5000);
constexpr auto kBetweenCameras = std::chrono::milliseconds(100);

std::mutex g_instanceMutex;
CPreviewCycleMgr* g_instance = nullptr;

}  // namespace

struct CPreviewCycleMgr::State {
  std::mutex mutex;
  int interval = 10;
  int camerasPerTurn = 4;
  int position = 0;
  int cursor = kNoCursor;
  std::vector<std::string> cameras;
  HWND mainWnd = 0;
};

// One cycle thread's stop flag and end, guarded by the state's lock.
struct CPreviewCycleMgr::Run {
  std::condition_variable changed;
  bool stopped = false;
  bool done = false;
  std::thread thread;
};

CPreviewCycleMgr* CPreviewCycleMgr::GetInstance() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  if (g_instance == nullptr) g_instance = new CPreviewCycleMgr;
  return g_instance;
}

void CPreviewCycleMgr::ReleaseInstance() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  // The destructor stops the cycle, so this can hold the instance lock for up to the stop wait,
  // and GetInstance blocks meanwhile.
  delete g_instance;
  g_instance = nullptr;
}

CPreviewCycleMgr::CPreviewCycleMgr() : m_state(std::make_shared<State>()) {}

CPreviewCycleMgr::~CPreviewCycleMgr() { StopCycle(); }

void CPreviewCycleMgr::SetInterval(int seconds) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  m_state->interval = seconds;
}

void CPreviewCycleMgr::SetCamerasPerTurn(int count) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  m_state->camerasPerTurn = count;
}

int CPreviewCycleMgr::GetCamerasPerTurn() const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->camerasPerTurn;
}

void CPreviewCycleMgr::SetMainWnd(HWND hwnd) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  m_state->mainWnd = hwnd;
}

int CPreviewCycleMgr::GetPosition() const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->position;
}

int CPreviewCycleMgr::GetCameraCount() const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return static_cast<int>(m_state->cameras.size());
}

bool CPreviewCycleMgr::IsCycling() const { return m_run != nullptr; }

// A negative index is ignored and one past the end appends. Resetting the cursor makes the next
// turn find its place from the position.
void CPreviewCycleMgr::InsertCamera(int index, const std::string& indexCode) {
  if (index < 0) return;
  std::lock_guard<std::mutex> lock(m_state->mutex);
  std::vector<std::string>& list = m_state->cameras;
  if (static_cast<size_t>(index) < list.size()) {
    list.insert(list.begin() + index, indexCode);
  } else {
    list.push_back(indexCode);
  }
  m_state->cursor = kNoCursor;
}

void CPreviewCycleMgr::RemoveCamera(const std::string& indexCode) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  std::erase(m_state->cameras, indexCode);
  m_state->cursor = kNoCursor;
}

void CPreviewCycleMgr::ClearCameras() {
  // Must come before the lock is taken: StopCycle locks the same mutex, which is not recursive.
  StopCycle();
  std::lock_guard<std::mutex> lock(m_state->mutex);
  m_state->cameras.clear();
  m_state->cursor = kNoCursor;
}

int CPreviewCycleMgr::StartCycle(int startPosition) {
  StopCycle();
  {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->position = startPosition;
    m_state->cursor = kNoCursor;
  }
  // A new Run for each cycle keeps the stop flag of an earlier, detached thread set, so that
  // thread cannot come back to life.
  m_run = std::make_shared<Run>();
  m_run->thread = std::thread(&CPreviewCycleMgr::CycleThread, m_state, m_run);
  return 0;
}

int CPreviewCycleMgr::PlayOnce(int startPosition) {
  StopCycle();
  {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->cameras.empty()) return 0;
    m_state->position = startPosition;
    m_state->cursor = kNoCursor;
  }
  // No Run is passed, so this turn cannot be stopped and blocks the caller for 100 ms between
  // cameras: four cameras take about 300 ms.
  PlayTurn(*m_state, nullptr);
  return 0;
}

// Waits at most 5000 ms; a thread still running then can post nothing more
// and owns what it still uses, so it is left to end by itself.
void CPreviewCycleMgr::StopCycle() {
  std::shared_ptr<Run> run = std::move(m_run);
  if (run == nullptr) return;
  bool done = false;
  {
    std::unique_lock<std::mutex> lock(m_state->mutex);
    run->stopped = true;
    run->changed.notify_all();
    // Waiting releases the mutex, which the thread needs to see the flag and set done.
    done = run->changed.wait_for(lock, kStopWait, [&] { return run->done; });
  }
  if (done) {
    run->thread.join();
  } else {
    // A std::thread destroyed while still joinable ends the process, so it has to be detached when
    // it cannot be joined.
    run->thread.detach();
  }
}

void CPreviewCycleMgr::CycleThread(std::shared_ptr<State> state, std::shared_ptr<Run> run) {
  std::unique_lock<std::mutex> lock(state->mutex);
  while (!run->stopped) {
    // PlayTurn takes this mutex itself, so it must be free here.
    lock.unlock();
    PlayTurn(*state, run.get());
    lock.lock();
    // Read anew after each turn, so a changed interval applies from the next wait.
    const auto interval = std::chrono::seconds(state->interval);
    run->changed.wait_for(lock, interval, [&] { return run->stopped; });
  }
  run->done = true;
  run->changed.notify_all();
}

// Puts the cursor where the turn starts: the position counts the cameras
// before it. A position the list no longer reaches (cameras were removed)
// wraps round the list.
static bool PlaceCursor(CPreviewCycleMgr::State& s) {
  if (s.cameras.empty()) return false;
  const int size = static_cast<int>(s.cameras.size());
  if (s.position <= 0) {
    s.position = 0;
    s.cursor = 0;
  }
  if (s.cursor == kNoCursor || s.cursor >= size) {
    // Position 7 in a list of 5 becomes 2.
    s.position %= size;
    s.cursor = s.position;
  }
  return true;
}

void CPreviewCycleMgr::PlayTurn(State& s, Run* run) {
  std::unique_lock<std::mutex> lock(s.mutex);
  if (!PlaceCursor(s)) return;
  // Copied rather than referenced, because the list can change while the lock is free between
  // cameras.
  const std::string first = s.cameras[static_cast<size_t>(s.cursor)];
  const int perTurn = s.camerasPerTurn;
  for (int j = 0; j < perTurn; ++j) {
    if (run != nullptr && run->stopped) return;
    const std::string code = s.cameras[static_cast<size_t>(s.cursor)];
    auto* task = new PLAY_TASK_INFO;
    task->requestType = 1;
    task->recordId = CTaskInfoMgr::GetInstance()->FindTaskId(code);
    // A single camera per turn leaves the choice of cell open with -1; otherwise the cameras fill
    // cells 0, 1, 2 and so on.
    task->cell = perTurn == 1 ? -1 : j;
    task->keepSelection = 1;
    // Once posted, the task belongs to the receiver; if posting fails it is still ours to free.
    if (!PostMessageA(s.mainWnd, WM_PLAY_CAMERA_IN_CELL, static_cast<WPARAM>(task->recordId),
                      reinterpret_cast<LPARAM>(task))) {
      delete task;
    }
    ++s.position;
    if (++s.cursor >= static_cast<int>(s.cameras.size())) {
      s.cursor = 0;
      s.position = 0;
    }
    // Back at the first camera, the turn ends early: with three cameras and four per turn, three
    // are posted and the fourth cell gets no repeat.
    if (s.cameras[static_cast<size_t>(s.cursor)] == first) return;
    if (j + 1 == perTurn) return;
    // Between cameras the lock is free for the camera list's changes.
    if (run != nullptr) {
      run->changed.wait_for(lock, kBetweenCameras, [&] { return run->stopped; });
    } else {
      lock.unlock();
      std::this_thread::sleep_for(kBetweenCameras);
      lock.lock();
    }
    // The list may have shrunk or emptied during the pause, so the cursor is checked again before
    // it is used as an index.
    if (!PlaceCursor(s)) return;
  }
}
