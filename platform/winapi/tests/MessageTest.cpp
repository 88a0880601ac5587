// Sending and posting within one thread and between threads.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "TestWindow.h"

namespace {

// Exercises sends, posts, timeouts, quits and peeks, within one thread and between two or more,
// and checks the results, the handling thread and the order of arrival. Handlers mostly answer
// kPing with a number worked out from its parameters, so a lost or mixed-up result shows as a
// wrong value. Where another thread must own the window, either WindowThread pumps it, or a bare
// std::thread holds it unpumped until a promise is set. MakeWindow is given the handler's address,
// so a handler and the locals it captures have to outlive the window.
constexpr UINT kPing = WM_USER + 1;
constexpr UINT kPong = WM_USER + 2;
constexpr UINT kReady = WM_USER + 3;
constexpr UINT kProbe = WM_USER + 4;

// A thread with one window and a message loop, ended by WM_QUIT.
class WindowThread {
 public:
  // The window is made inside the new thread because a window's messages are handled by the thread
  // that created it. set_value comes after both writes, so once wait() returns, hwnd() and
  // threadId() can be read without a lock.
  explicit WindowThread(Handler handler) : handler_(std::move(handler)) {
    std::promise<HWND> created;
    auto future = created.get_future();
    thread_ = std::thread([this, &created] {
      hwnd_ = MakeWindow(&handler_);
      threadId_ = GetCurrentThreadId();
      created.set_value(hwnd_);
      RunLoop();
      DestroyWindow(hwnd_);
    });
    future.wait();
  }
  // WM_QUIT ends RunLoop, and the thread then destroys its own window. The join has to finish
  // before the members go, since the thread uses handler_ and hwnd_ up to its end.
  ~WindowThread() {
    PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    PostMessageA(hwnd_, WM_NULL, 0, 0);
    thread_.join();
  }
  HWND hwnd() const { return hwnd_; }
  DWORD threadId() const { return threadId_; }
  void Quit() { PostMessageA(hwnd_, WM_CLOSE, 0, 0); }

 private:
  Handler handler_;
  HWND hwnd_ = 0;
  DWORD threadId_ = 0;
  std::thread thread_;
};

TEST(SendMessage, SameThreadCallsTheProcedureDirectly) {
  int calls = 0;
  Handler h = [&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == kPing) {
      ++calls;
      return static_cast<LRESULT>(w + l);
    }
    return DefWindowProcA(hwnd, msg, w, l);
  };
  HWND hwnd = MakeWindow(&h);
  // No loop runs in this test, so the 5 (2 + 3) can only come from the handler being called inside
  // the send itself.
  EXPECT_EQ(SendMessageA(hwnd, kPing, 2, 3), 5);
  EXPECT_EQ(calls, 1);
  DestroyWindow(hwnd);
}

TEST(SendMessage, BetweenThreadsRunsOnTheTargetThreadAndReturnsItsResult) {
  // Atomic because the target thread writes it while the test thread reads it.
  std::atomic<DWORD> handledOn{0};
  WindowThread target([&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == kPing) {
      handledOn = GetCurrentThreadId();
      return static_cast<LRESULT>(w * 10);
    }
    return DefWindowProcA(hwnd, msg, w, l);
  });
  // A different answer for each send, 10 for the first up to 500 for the last, would expose a
  // reply handed to the wrong send.
  for (WPARAM i = 1; i <= 50; ++i) EXPECT_EQ(SendMessageA(target.hwnd(), kPing, i, 0), static_cast<LRESULT>(i * 10));
  EXPECT_EQ(handledOn.load(), target.threadId());
}

TEST(SendMessage, SendsFromSeveralThreadsAreHandledOneAtATime) {
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::vector<int> order;
  WindowThread target([&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == kPing) {
      // fetch_add returns the count before the addition, so anything but 0 means another call is
      // still inside the handler.
      if (inside.fetch_add(1) != 0) ++overlaps;
      // The vector has no lock: it is filled on the target thread alone, and read by the test only
      // after the senders, whose sends have all returned, are joined.
      order.push_back(static_cast<int>(w));
      inside.fetch_sub(1);
      return 0;
    }
    return DefWindowProcA(hwnd, msg, w, l);
  });
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t) {
    senders.emplace_back([&, t] {
      // The value names its sender: 2057 is number 57 of sender 2, and 2057 / 1000 gives the 2
      // back. This holds as long as a sender sends fewer than 1000 messages.
      for (int i = 0; i < 100; ++i) SendMessageA(target.hwnd(), kPing, static_cast<WPARAM>(t * 1000 + i), 0);
    });
  }
  for (auto& s : senders) s.join();
  EXPECT_EQ(overlaps.load(), 0);
  ASSERT_EQ(order.size(), 400u);
  // Each sender's messages keep their order.
  for (int t = 0; t < 4; ++t) {
    // Starts below 0 because sender 0's first value is 0.
    int last = -1;
    for (int v : order) {
      if (v / 1000 != t) continue;
      EXPECT_GT(v, last);
      last = v;
    }
  }
}

// A sends to B; B's handler sends back to A while A waits. A serves it from
// inside its own SendMessage, so neither blocks for ever.
TEST(SendMessage, TwoThreadsSendingToEachOtherDoNotDeadlock) {
  // B's thread starts before A's window exists, so the handle is filled in later. It must be
  // stored before the first kPing goes out, as B's handler sends to it.
  std::atomic<HWND> aWindow{0};
  std::vector<std::string> trace;
  // Both threads write to the trace, B's from its loop and A's from inside its waiting send.
  std::mutex traceMutex;
  auto log = [&](const std::string& s) {
    std::lock_guard<std::mutex> lock(traceMutex);
    trace.push_back(s);
  };
  WindowThread b([&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == kPing) {
      log("B got ping");
      // With w = 1, A receives 2 and answers 200; B adds 1, so the outer send returns 201.
      LRESULT r = SendMessageA(aWindow.load(), kPong, w + 1, 0);
      log("B got reply");
      return r + 1;
    }
    return DefWindowProcA(hwnd, msg, w, l);
  });
  Handler aHandler = [&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == kPong) {
      log("A got pong");
      return static_cast<LRESULT>(w * 100);
    }
    return DefWindowProcA(hwnd, msg, w, l);
  };
  HWND a = MakeWindow(&aHandler);
  aWindow = a;
  EXPECT_EQ(SendMessageA(b.hwnd(), kPing, 1, 0), 201);
  EXPECT_EQ(trace, (std::vector<std::string>{"B got ping", "A got pong", "B got reply"}));
  DestroyWindow(a);
}

TEST(SendMessage, ToAWindowThatIsGoneReturnsZero) {
  Handler h;
  HWND hwnd = MakeWindow(&h);
  DestroyWindow(hwnd);
  EXPECT_FALSE(IsWindow(hwnd));
  // The number in hwnd now names no window, so the send has to return at once instead of waiting
  // for an answer.
  EXPECT_EQ(SendMessageA(hwnd, kPing, 1, 1), 0);
  EXPECT_FALSE(PostMessageA(hwnd, kPing, 1, 1));
}

TEST(SendMessage, WaitingSenderIsReleasedWhenTheTargetThreadEnds) {
  std::promise<HWND> created;
  std::promise<void> release;
  std::thread owner([&] {
    Handler h;
    created.set_value(MakeWindow(&h));
    // Never pumps: ends with the message still waiting.
    release.get_future().wait();
  });
  HWND hwnd = created.get_future().get();
  // launch::async forces a thread of its own. A deferred task would not start until get(), and
  // wait_for would report deferred rather than timeout.
  auto sent = std::async(std::launch::async, [&] { return SendMessageA(hwnd, kPing, 0, 0); });
  EXPECT_EQ(sent.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  // The owner returns without calling DestroyWindow, so it is the end of the thread alone that
  // must free the sender with 0 and make the handle invalid.
  release.set_value();
  owner.join();
  EXPECT_EQ(sent.get(), 0);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST(SendMessageTimeout, GivesUpOnABusyTarget) {
  std::promise<HWND> created;
  std::promise<void> release;
  std::thread owner([&] {
    Handler h;
    HWND hwnd = MakeWindow(&h);
    created.set_value(hwnd);
    release.get_future().wait();
    DestroyWindow(hwnd);
  });
  HWND hwnd = created.get_future().get();
  // Starts at 7 so that the 0 checked below must have been written by the call.
  DWORD_PTR result = 7;
  EXPECT_EQ(SendMessageTimeoutA(hwnd, kPing, 0, 0, SMTO_NORMAL, 30, &result), 0);
  EXPECT_EQ(result, 0u);
  // Released only after the send has given up, which keeps the owner blocked for the whole 30 ms
  // wait.
  release.set_value();
  owner.join();
}

TEST(PostMessage, ArrivesInPostingOrderFromAnotherThread) {
  std::vector<WPARAM> got;
  Handler h = [&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == kPing) {
      got.push_back(w);
      // 999 is the last value posted, so the loop ends with code 3 only once the whole series has
      // been through the handler.
      if (w == 999) PostQuitMessage(3);
      return 0;
    }
    return DefWindowProcA(hwnd, msg, w, l);
  };
  HWND hwnd = MakeWindow(&h);
  std::thread poster([hwnd] {
    for (WPARAM i = 0; i < 1000; ++i) PostMessageA(hwnd, kPing, i, 0);
  });
  EXPECT_EQ(RunLoop(), 3);
  poster.join();
  ASSERT_EQ(got.size(), 1000u);
  for (WPARAM i = 0; i < 1000; ++i) EXPECT_EQ(got[i], i);
  DestroyWindow(hwnd);
}

TEST(PostMessage, SentMessagesAreHandledBeforePostedOnes) {
  std::vector<UINT> got;
  std::promise<HWND> created;
  std::promise<void> queued;
  std::thread owner([&] {
    Handler h = [&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
      if (msg == kPing || msg == kPong) got.push_back(msg);
      // Only the posted message quits the loop, so kPing has to be handled before it to take its
      // place in the trace.
      if (msg == kPong) PostQuitMessage(0);
      return DefWindowProcA(hwnd, msg, w, l);
    };
    HWND hwnd = MakeWindow(&h);
    created.set_value(hwnd);
    queued.get_future().wait();
    RunLoop();
    DestroyWindow(hwnd);
  });
  HWND hwnd = created.get_future().get();
  // Posted before the send is made: handling by mere arrival would give kPong first, the reverse
  // of what is expected.
  PostMessageA(hwnd, kPong, 0, 0);
  // The sending thread runs no loop of its own: a message sent to its window
  // is only served from inside its SendMessage, once kPing is in the owner's
  // inbox. So when the probe below returns, the send is provably waiting.
  std::promise<HWND> senderCreated;
  std::thread sender([&] {
    Handler probe = [](HWND w, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
      return msg == kProbe ? 1 : DefWindowProcA(w, msg, wp, lp);
    };
    HWND own = MakeWindow(&probe);
    senderCreated.set_value(own);
    SendMessageA(hwnd, kPing, 0, 0);
    DestroyWindow(own);
  });
  HWND senderWindow = senderCreated.get_future().get();
  EXPECT_EQ(SendMessageA(senderWindow, kProbe, 0, 0), 1);
  // The owner starts pumping only now, with the post and the send both waiting, so the order it
  // picks is the one under test.
  queued.set_value();
  sender.join();
  owner.join();
  EXPECT_EQ(got, (std::vector<UINT>{kPing, kPong}));
}

TEST(PostThreadMessage, ReachesTheThreadLoopWithoutAWindow) {
  std::promise<DWORD> started;
  std::promise<MSG> received;
  std::thread t([&] {
    MSG m;
    PeekMessageA(&m, 0, 0, 0, PM_NOREMOVE);  // makes the queue
    // The id is handed out after the queue exists, since a post to a thread without a queue fails.
    started.set_value(GetCurrentThreadId());
    GetMessageA(&m, 0, 0, 0);
    received.set_value(m);
  });
  DWORD id = started.get_future().get();
  EXPECT_TRUE(PostThreadMessageA(id, kReady, 5, 6));
  MSG m = received.get_future().get();
  t.join();
  // A message posted to a thread belongs to no window, hence the 0.
  EXPECT_EQ(m.hwnd, 0u);
  EXPECT_EQ(m.message, kReady);
  EXPECT_EQ(m.wParam, 5u);
  EXPECT_EQ(m.lParam, 6);
}

TEST(PostQuitMessage, EndsTheLoopAfterWhatWasPostedBefore) {
  int handled = 0;
  Handler h = [&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == kPing) ++handled;
    return DefWindowProcA(hwnd, msg, w, l);
  };
  HWND hwnd = MakeWindow(&h);
  PostMessageA(hwnd, kPing, 0, 0);
  PostQuitMessage(42);
  // Quit is reported only when no posted message is left, so this kPing, posted after the quit, is
  // still handled and the count reaches 2.
  PostMessageA(hwnd, kPing, 0, 0);
  EXPECT_EQ(RunLoop(), 42);
  EXPECT_EQ(handled, 2);
  MSG m;
  // RunLoop must have used up the quit; one left over would end the next loop on this thread.
  EXPECT_FALSE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
  DestroyWindow(hwnd);
}

TEST(PeekMessage, FiltersByWindowAndRange) {
  Handler h;
  HWND one = MakeWindow(&h);
  HWND two = MakeWindow(&h);
  PostMessageA(one, kPing, 1, 0);
  PostMessageA(two, kPong, 2, 0);
  MSG m;
  // The window filter passes over the older message for the first window and takes the one for the
  // second.
  ASSERT_TRUE(PeekMessageA(&m, two, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 2u);
  // The kPong is already gone and the waiting kPing lies outside the range, so there is nothing to
  // find.
  EXPECT_FALSE(PeekMessageA(&m, 0, kPong, kPong, PM_REMOVE));
  // PM_NOREMOVE leaves the message queued, so the next peek finds it again and the one after that
  // finds nothing.
  ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.wParam, 1u);
  ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
  DestroyWindow(one);
  DestroyWindow(two);
}

TEST(ReplyMessage, ReleasesTheSenderBeforeTheHandlerEnds) {
  std::promise<void> released;
  // Declared before the target so that it is still alive while the target's thread waits on it.
  std::promise<void> handlerMayEnd;
  WindowThread target([&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == kPing) {
      EXPECT_TRUE(InSendMessage());
      // The sender gets 77 from here; the 1 returned later has no one to go to.
      ReplyMessage(77);
      handlerMayEnd.get_future().wait();
      return 1;
    }
    return DefWindowProcA(hwnd, msg, w, l);
  });
  // handlerMayEnd is set only after this returns, so a reply held back until the handler's end
  // would hang the test.
  EXPECT_EQ(SendMessageA(target.hwnd(), kPing, 0, 0), 77);
  handlerMayEnd.set_value();
}

}  // namespace
