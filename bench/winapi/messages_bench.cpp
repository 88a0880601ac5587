// Round trips between two threads: SendMessage, PostMessage there and back,
// and a bare condition-variable ping-pong of the same shape as the floor.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "winapi/windows.h"

namespace {

// Compares a blocking send, a posted ping with a posted answer, and a plain condition-variable
// handover between two threads. EchoThread owns a window and the loop that serves it, and EchoProc
// answers there. The global g_replyTo selects the mode: 0 means the return value is the answer,
// while a window handle makes the procedure post a pong to it as well. It is set before the echo
// thread starts, so that thread sees the right value.
constexpr UINT kPing = WM_USER + 1;
constexpr UINT kPong = WM_USER + 2;

HWND g_replyTo = 0;

LRESULT EchoProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == kPing) {
    if (g_replyTo != 0) PostMessageA(g_replyTo, kPong, w, 0);
    return static_cast<LRESULT>(w + 1);
  }
  return DefWindowProcA(hwnd, msg, w, l);
}

// A thread with one echo window and a message loop.
class EchoThread {
 public:
  EchoThread() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = EchoProc;
    wc.lpszClassName = "BenchEcho";
    RegisterClassA(&wc);
    std::promise<void> ready;
    // Capturing the local promise by reference works because the constructor waits until set_value
    // has been called.
    thread_ = std::thread([this, &ready] {
      // Made on this thread because a window's messages go to the thread that created it, and that
      // thread must also destroy it.
      hwnd_ = CreateWindowExA(0, "BenchEcho", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
      threadId_ = GetCurrentThreadId();
      ready.set_value();
      MSG msg;
      while (GetMessageA(&msg, 0, 0, 0)) DispatchMessageA(&msg);
      DestroyWindow(hwnd_);
    });
    ready.get_future().wait();
  }
  ~EchoThread() {
    // WM_QUIT makes GetMessage return 0, which ends the loop; the window is destroyed before the
    // join completes.
    PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND hwnd() const { return hwnd_; }

 private:
  HWND hwnd_ = 0;
  DWORD threadId_ = 0;
  std::thread thread_;
};

void BM_SendMessageRoundTrip(benchmark::State& state) {
  g_replyTo = 0;
  EchoThread echo;
  WPARAM i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(SendMessageA(echo.hwnd(), kPing, ++i, 0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendMessageRoundTrip)->UseRealTime();

void BM_PostMessageRoundTrip(benchmark::State& state) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "BenchReply";
  RegisterClassA(&wc);
  HWND reply = CreateWindowExA(0, "BenchReply", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
  g_replyTo = reply;
  EchoThread echo;
  WPARAM i = 0;
  MSG msg;
  for (auto _ : state) {
    PostMessageA(echo.hwnd(), kPing, ++i, 0);
    // Blocks until the pong arrives. The filter leaves other messages in the queue, so an
    // iteration ends on a pong and nothing else.
    GetMessageA(&msg, reply, kPong, kPong);
  }
  state.SetItemsProcessed(state.iterations());
  g_replyTo = 0;
  DestroyWindow(reply);
}
BENCHMARK(BM_PostMessageRoundTrip)->UseRealTime();

// The floor: one mutex, one condition variable each way, a turn flag.
void BM_CondVarPingPong(benchmark::State& state) {
  std::mutex mutex;
  std::condition_variable toPeer;
  std::condition_variable toMain;
  bool pinged = false;
  bool stop = false;
  std::thread peer([&] {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      // The predicate is checked before sleeping, so a ping made before the peer first waits is
      // not lost. The wait also releases the mutex, letting the main side take its turn.
      toPeer.wait(lock, [&] { return pinged || stop; });
      if (stop) return;
      pinged = false;
      toMain.notify_one();
    }
  });
  for (auto _ : state) {
    std::unique_lock<std::mutex> lock(mutex);
    pinged = true;
    toPeer.notify_one();
    toMain.wait(lock, [&] { return !pinged; });
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Set under the mutex, so the change cannot fall between the peer's check of the predicate and
    // its going to sleep.
    stop = true;
  }
  toPeer.notify_one();
  peer.join();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CondVarPingPong)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
