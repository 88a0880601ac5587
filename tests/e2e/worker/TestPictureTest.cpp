// The worker's test picture in a cell's window, with the worker's receiving
// end on a thread of this process (a window of another process cannot be
// drawn into here).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "CVellicorWorker.h"
#include "Screenshots.h"
#include "WorkerTestSupport.h"
#include "protocol/RealPlayStartInfo.h"
#include "protocol/WorkCmd.h"
#include "protocol/WorkResultMsg.h"
#include "ipc/CIPCSender.h"
#include "ipc/IPCMessages.h"
#include "winapi/windows.h"

namespace {

HWND g_ipcWnd = 0;
std::atomic<LPARAM> g_startResult{-1};

LRESULT ClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PROCESS_IPCWND) g_ipcWnd = static_cast<HWND>(lParam);
  if (msg == WM_PLAY_START_RESULT) g_startResult = lParam;
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The worker's receiving end on a thread of its own. However the test leaves
// (a failed ASSERT included), the thread is ended and joined: a joinable
// std::thread left behind would end the whole program.
class ReceiverThread {
 public:
  explicit ReceiverThread(std::function<void()> body)
      : thread_([this, body = std::move(body)] {
          id_ = GetCurrentThreadId();
          body();
          done_ = true;
        }) {}
  ~ReceiverThread() {
    // Serves a send the receiver may still wait on, and asks its loop to end
    // until it does; once it has ended the extra quit messages go nowhere.
    while (!done_) {
      if (id_ != 0) PostThreadMessageA(id_, WM_QUIT, 0, 0);
      MSG msg;
      while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      Sleep(1);
    }
    thread_.join();
  }

 private:
  std::atomic<DWORD> id_{0};
  std::atomic<bool> done_{false};
  std::thread thread_;
};

void PumpFor(const std::function<bool()>& done) {
  for (int i = 0; i < 5000 && !done(); ++i) {
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(1);
  }
}

TEST(TestPicture, ALiveStartDrawsColourBarsIntoTheCellsVideoWindow) {
  TestRoot();  // windows of this test stay private
  g_ipcWnd = 0;
  g_startResult = -1;
  WNDCLASSA wc{};
  wc.lpfnWndProc = ClientProc;
  wc.lpszClassName = "PictureTestClient";
  RegisterClassA(&wc);
  HWND client = CreateWindowExA(0, "PictureTestClient", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, 0, 0, 0, nullptr);
  HWND video = CreateWindowExA(0, "PictureTestClient", "", WS_CHILD | WS_VISIBLE, 0, 0, 352, 288, client, 0, 0, nullptr);
  VELLICOR_SETTINGS settings;
  settings.testPicture = true;
  CVellicorWorker worker(settings);
  worker.SetClientWnd(client);
  std::optional<ReceiverThread> receiver(std::in_place, [&] { worker.StartIPCRecv(client, 1, nullptr); });
  PumpFor([] { return g_ipcWnd != 0; });
  ASSERT_NE(g_ipcWnd, 0u);

  CIPCSender sender;
  sender.SetIPCWnd(1, g_ipcWnd);
  REALPLAY_START_INFO live;
  live.windowKey = 200;
  live.resultWnd = client;
  live.camera.videoWnd = video;
  std::strcpy(live.camera.indexCode, "camera-1");
  ASSERT_EQ(sender.SendCmd(1, PLAY_CMD_REALPLAY_START, &live, sizeof live), 1);
  PumpFor([] { return g_startResult != -1; });
  EXPECT_EQ(g_startResult, 0);

  const std::string png = (TestRoot() / "cell.png").string();
  ASSERT_TRUE(SaveWindowShot(video, png));
  EXPECT_EQ(PngPixel(png, 10, 200), RGB(0xC0, 0xC0, 0xC0));  // the first bar is grey
  const COLORREF right = PngPixel(png, 340, 200);
  EXPECT_EQ(GetBValue(right), 192);  // the last bar is blue
  EXPECT_EQ(GetRValue(right), 0);

  ASSERT_EQ(sender.SendCmd(1, WORK_CMD_QUIT, nullptr, 0), 1);
  receiver.reset();
  DestroyWindow(client);
}

}  // namespace
