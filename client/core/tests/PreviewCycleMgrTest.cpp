// The preview cycle posting its turns to a real window: the order of the
// cameras and cells, list changes, stops, and changes from another thread
// while a cycle runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/PlayTaskInfo.h"
#include "core/PreviewCycleMgr.h"
#include "core/TaskInfoMgr.h"
#include "winapi/windows.h"

namespace {

struct Posted {
  std::string camera;  // "" for an id the store does not know
  int cell;
  int type;
};

std::vector<Posted> g_posted;

LRESULT RecorderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PLAY_CAMERA_IN_CELL) {
    auto* task = reinterpret_cast<PLAY_TASK_INFO*>(lParam);
    TASK_BEGIN_INFO rec;
    std::string camera;
    if (CTaskInfoMgr::GetInstance()->GetTaskInfo(task->recordId, rec)) camera = rec.indexCode;
    EXPECT_EQ(static_cast<int>(wParam), task->recordId);
    EXPECT_EQ(task->keepSelection, 1);
    g_posted.push_back({camera, task->cell, task->requestType});
    delete task;
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class PreviewCycleMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecorderProc;
    wc.lpszClassName = "PreviewCycleRecorder";
    RegisterClassA(&wc);
    hwnd_ = CreateWindowExA(0, "PreviewCycleRecorder", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    g_posted.clear();
    Mgr().SetMainWnd(hwnd_);
  }
  void TearDown() override {
    CPreviewCycleMgr::ReleaseInstance();
    Pump();
    DestroyWindow(hwnd_);
    CTaskInfoMgr::GetInstance()->Clear();
  }
  static CPreviewCycleMgr& Mgr() { return *CPreviewCycleMgr::GetInstance(); }
  // Cameras "c1".."cN", each stored so its id names it.
  static void AddCameras(int count) {
    for (int i = 1; i <= count; ++i) {
      const std::string code = "c" + std::to_string(i);
      TASK_BEGIN_INFO rec;
      std::strcpy(rec.indexCode, code.c_str());
      CTaskInfoMgr::GetInstance()->AddTaskInfo(rec);
      Mgr().InsertCamera(1000, code);
    }
  }
  static void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  // The cameras and cells of the posts from `from` on, as "c1@0 c2@1".
  static std::string Turn(size_t from, size_t count) {
    std::string out;
    for (size_t i = from; i < from + count && i < g_posted.size(); ++i) {
      out += (out.empty() ? "" : " ") + g_posted[i].camera + "@" + std::to_string(g_posted[i].cell);
    }
    return out;
  }
  bool WaitPosts(size_t count, DWORD limitMs = 20000) {
    const DWORD start = GetTickCount();
    while (g_posted.size() < count && GetTickCount() - start < limitMs) {
      Pump();
      Sleep(2);
    }
    return g_posted.size() >= count;
  }
  HWND hwnd_ = 0;
};

TEST_F(PreviewCycleMgrTest, TenCamerasFourATurn) {
  AddCameras(10);
  const char* turns[] = {"c1@0 c2@1 c3@2 c4@3", "c5@0 c6@1 c7@2 c8@3", "c9@0 c10@1 c1@2 c2@3", "c3@0 c4@1 c5@2 c6@3"};
  // Played once a turn by hand, each from the position the last one left.
  for (int t = 0; t < 4; ++t) {
    Mgr().PlayOnce(Mgr().GetPosition());
    Pump();
    EXPECT_EQ(Turn(4 * t, 4), turns[t]) << t;
  }
  // The running cycle gives the same turns.
  g_posted.clear();
  Mgr().SetInterval(0);
  Mgr().StartCycle(0);
  ASSERT_TRUE(WaitPosts(16));
  Mgr().StopCycle();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(Turn(4 * t, 4), turns[t]) << t;
  EXPECT_EQ(g_posted[0].type, 1);
}

TEST_F(PreviewCycleMgrTest, TurnShapes) {
  const struct {
    int cameras;
    int perTurn;
    int start;
    const char* firstTurns;  // two turns
  } cases[] = {
      {3, 1, 0, "c1@-1 c2@-1"},
      {3, 4, 0, "c1@0 c2@1 c3@2 c1@0 c2@1 c3@2"},
      {5, 4, 2, "c3@0 c4@1 c5@2 c1@3 c2@0 c3@1 c4@2 c5@3"},
      {2, 2, -7, "c1@0 c2@1 c1@0 c2@1"},
  };
  for (const auto& c : cases) {
    CPreviewCycleMgr::ReleaseInstance();
    CTaskInfoMgr::GetInstance()->Clear();
    g_posted.clear();
    Mgr().SetMainWnd(hwnd_);
    AddCameras(c.cameras);
    Mgr().SetCamerasPerTurn(c.perTurn);
    Mgr().PlayOnce(c.start);
    Mgr().PlayOnce(Mgr().GetPosition());
    Pump();
    EXPECT_EQ(Turn(0, 100), c.firstTurns) << c.cameras << "/" << c.perTurn;
  }
}

TEST_F(PreviewCycleMgrTest, ListChanges) {
  AddCameras(3);
  Mgr().InsertCamera(-1, "x");
  EXPECT_EQ(Mgr().GetCameraCount(), 3);
  Mgr().InsertCamera(0, "c2");  // duplicates are kept
  Mgr().InsertCamera(99, "c2");
  EXPECT_EQ(Mgr().GetCameraCount(), 5);
  Mgr().SetCamerasPerTurn(10);
  Mgr().PlayOnce(0);
  Pump();
  // The turn ends where the first camera's code comes round again.
  EXPECT_EQ(Turn(0, 10), "c2@0 c1@1");
  Mgr().RemoveCamera("c2");
  EXPECT_EQ(Mgr().GetCameraCount(), 2);
  Mgr().ClearCameras();
  EXPECT_EQ(Mgr().GetCameraCount(), 0);
  g_posted.clear();
  Mgr().PlayOnce(0);  // an empty list posts nothing
  Mgr().StartCycle(0);
  Mgr().StopCycle();
  Pump();
  EXPECT_TRUE(g_posted.empty());
}

TEST_F(PreviewCycleMgrTest, RemovalsPastThePositionWrapRoundTheList) {
  AddCameras(10);
  Mgr().SetCamerasPerTurn(4);
  Mgr().PlayOnce(0);
  Mgr().PlayOnce(Mgr().GetPosition());  // position 8
  for (const char* gone : {"c1", "c2", "c3", "c4", "c5"}) Mgr().RemoveCamera(gone);
  Pump();
  g_posted.clear();
  Mgr().PlayOnce(Mgr().GetPosition());
  Pump();
  EXPECT_EQ(Turn(0, 4), "c9@0 c10@1 c6@2 c7@3");  // 8 of 5 is 3: the fourth camera
  // A camera the store no longer knows is still posted, with id -1.
  Pump();
  CTaskInfoMgr::GetInstance()->Clear();
  g_posted.clear();
  Mgr().PlayOnce(0);
  Pump();
  ASSERT_EQ(g_posted.size(), 4u);
  EXPECT_EQ(g_posted[0].camera, "");
}

TEST_F(PreviewCycleMgrTest, ChangesFromAnotherThreadDuringTurnsAndBoundedStops) {
  AddCameras(6);
  Mgr().SetInterval(0);
  Mgr().SetCamerasPerTurn(3);
  std::atomic<bool> done{false};
  std::thread editor([&] {
    for (int i = 0; !done; ++i) {
      Mgr().InsertCamera(i % 7, "e" + std::to_string(i % 3));
      Mgr().RemoveCamera("e" + std::to_string((i + 1) % 3));
      Mgr().SetCamerasPerTurn(1 + i % 4);
      std::this_thread::yield();
    }
  });
  for (int round = 0; round < 3; ++round) {
    Mgr().StartCycle(round);
    ASSERT_TRUE(WaitPosts(g_posted.size() + 5));
  }
  Mgr().StopCycle();
  EXPECT_FALSE(Mgr().IsCycling());
  done = true;
  editor.join();
  // Nothing is posted once the cycle has stopped.
  Pump();
  const size_t after = g_posted.size();
  Sleep(150);
  Pump();
  EXPECT_EQ(g_posted.size(), after);
  // Releasing the manager in the middle of a cycle ends it too.
  Mgr().StartCycle(0);
  ASSERT_TRUE(WaitPosts(after + 2));
  CPreviewCycleMgr::ReleaseInstance();
}

}  // namespace
