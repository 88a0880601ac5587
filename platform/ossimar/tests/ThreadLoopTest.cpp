/*
 * Checks the order of tasks, the dropping of waiting ones and the end of the loop, with real
 * threads. Each test posts Panel methods wrapped as Task objects and reads back the codes that
 * LoadLists recorded. Two of the tests park the loop's thread in Block, so that later tasks stay
 * queued until release is set.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "ossimar/RunableMethodTask2.h"
#include "ossimar/ThreadLoop.h"

namespace {

class Panel {
 public:
  void LoadLists(const std::string& code) {
    std::lock_guard<std::mutex> lock(mutex);
    loaded.push_back(code);
  }
  void Block(const std::string&) {
    // started and release are promises, which can be set once, so each Panel serves one Block.
    started.set_value();
    release.get_future().wait();
  }
  std::vector<std::string> Loaded() {
    std::lock_guard<std::mutex> lock(mutex);
    return loaded;
  }
  std::promise<void> started;
  std::promise<void> release;

 private:
  std::mutex mutex;
  std::vector<std::string> loaded;
};

using Task = ossimar::RunableMethodTask2<Panel, std::string>;

TEST(ThreadLoop, RunsTasksInOrderWithTheArgumentCopiedAtPosting) {
  Panel panel;
  ossimar::ThreadLoop loop;
  ASSERT_TRUE(loop.Start());
  EXPECT_FALSE(loop.Start());
  std::string code = "camera-1";
  loop.PostTask(new Task(&panel, &Panel::LoadLists, code), false);
  code = "camera-2";
  // Waiting for this second task covers the first too, as the loop runs them in order; both codes
  // are then recorded.
  loop.PostTask(new Task(&panel, &Panel::LoadLists, code), true);
  EXPECT_EQ(panel.Loaded(), (std::vector<std::string>{"camera-1", "camera-2"}));
  loop.Wait(true);
}

TEST(ThreadLoop, ClearTaskDropsWaitingTasksSoAtMostOneLoadWaits) {
  Panel panel;
  ossimar::ThreadLoop loop;
  loop.Start();
  loop.PostTask(new Task(&panel, &Panel::Block, std::string()), false);
  // The loads wait behind a task that runs: until it has begun, it is a
  // waiting task too, and the first clear would drop it.
  ASSERT_EQ(panel.started.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "the blocking task did not begin";
  for (int i = 0; i < 3; ++i) {
    // Each round drops the load queued by the round before: code0, then code1, leaving code2.
    loop.ClearTask();
    loop.PostTask(new Task(&panel, &Panel::LoadLists, "code" + std::to_string(i)), false);
  }
  panel.release.set_value();
  loop.Wait(true);
  EXPECT_EQ(panel.Loaded(), (std::vector<std::string>{"code2"}));
}

TEST(ThreadLoop, WaitWithoutPendingDropsWaitingTasksAndLetsTheRunningOneFinish) {
  Panel panel;
  ossimar::ThreadLoop loop;
  loop.Start();
  loop.PostTask(new Task(&panel, &Panel::Block, std::string()), false);
  loop.PostTask(new Task(&panel, &Panel::LoadLists, std::string("late")), false);
  // Without this the stop could drop the Block task before it began.
  panel.started.get_future().wait();
  auto waiter = std::async(std::launch::async, [&loop] { loop.Wait(false); });
  // Wait must still be joining here, because Block has not been released.
  EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(30)), std::future_status::timeout);
  panel.release.set_value();
  waiter.get();
  EXPECT_TRUE(panel.Loaded().empty());
  // A stopped loop takes no task; the task is deleted (no leak under ASan).
  EXPECT_FALSE(loop.PostTask(new Task(&panel, &Panel::LoadLists, std::string("x")), false));
}

}  // namespace
