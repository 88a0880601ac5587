#include "plugin/CallbackUserTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace {

struct Peer {
  std::atomic<int> calls{0};
};
using Table = CallbackUserTable<Peer>;

constexpr auto kLong = std::chrono::seconds(20);

// Waits on a condition, not a clock: true once pred holds, false after kLong.
template <typename Pred>
bool Eventually(Pred pred) {
  const auto until = std::chrono::steady_clock::now() + kLong;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::yield();
  }
  return true;
}

}  // namespace

TEST(CallbackUserTableTest, AHandleReachesItsObjectUntilItLeaves) {
  Peer a, b;
  const int ha = Table::Add(&a);
  const int hb = Table::Add(&b);
  EXPECT_NE(ha, hb);
  EXPECT_TRUE(Table::With(ha, [](Peer& p) { ++p.calls; }));
  EXPECT_TRUE(Table::With(hb, [](Peer& p) { p.calls += 10; }));
  Table::Remove(ha);
  EXPECT_FALSE(Table::With(ha, [](Peer& p) { ++p.calls; }));
  Table::Remove(ha);  // twice is harmless
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 10);
  Table::Remove(hb);
}

// A callback runs on a library's thread holding that library's lock, and the
// object's owner may hold its own lock while it asks the library for
// something: the table must not stand between them. While one callback runs,
// objects join and leave and others' callbacks run.
TEST(CallbackUserTableTest, ObjectsJoinLeaveAndAreReachedWhileACallbackRuns) {
  Peer running, other;
  const int hr = Table::Add(&running);
  std::promise<void> entered, done;
  std::future<void> doneSeen = done.get_future();
  std::thread library([&] {
    Table::With(hr, [&](Peer&) {
      entered.set_value();
      EXPECT_EQ(doneSeen.wait_for(kLong), std::future_status::ready);
    });
  });
  entered.get_future().wait();
  const int ho = Table::Add(&other);
  EXPECT_TRUE(Table::With(ho, [](Peer& p) { ++p.calls; }));
  Table::Remove(ho);
  done.set_value();
  library.join();
  EXPECT_EQ(other.calls, 1);
  Table::Remove(hr);
}

// Leaving refuses new callbacks at once and returns only after the running
// one has ended, so the object may be destroyed right after.
TEST(CallbackUserTableTest, LeavingWaitsForTheRunningCallbackAndRefusesNewOnes) {
  auto* peer = new Peer;
  const int handle = Table::Add(peer);
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> callbackEnded{false};
  std::thread library([&] {
    Table::With(handle, [&](Peer& p) {
      entered.set_value();
      released.wait();
      ++p.calls;
      callbackEnded = true;
    });
  });
  entered.get_future().wait();
  std::atomic<bool> removed{false};
  std::thread owner([&] {
    Table::Remove(handle);
    EXPECT_TRUE(callbackEnded);
    removed = true;
  });
  EXPECT_TRUE(Eventually([&] { return !Table::With(handle, [](Peer&) {}); }));
  EXPECT_FALSE(removed);
  release.set_value();
  owner.join();
  library.join();
  EXPECT_EQ(peer->calls, 1);
  delete peer;
}
