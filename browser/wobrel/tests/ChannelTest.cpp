// The channel's writer against a listener in a second process.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ListenerProcess.h"
#include "wobrel/Wobrel.h"

namespace {

// Takes every free slot and frees them all at the end.
struct AllSlots {
  // Take hands out the lowest empty slot and answers -1 once none is left, which ends the loop.
  AllSlots() {
    for (int index; (index = Client_GetHandle()) >= 0;) taken.push_back(index);
  }
  ~AllSlots() {
    for (int index : taken) Client_FreeHandle(static_cast<unsigned>(index));
  }
  std::vector<int> taken;
};

// The indexes come out as 0 to 999 in order because Take scans from the bottom under its lock.
TEST(Channel, ThousandSlotsThenMinusOneAndAFreedSlotIsReused) {
  AllSlots all;
  ASSERT_EQ(all.taken.size(), 1000u);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(all.taken[i], i);
  EXPECT_EQ(Client_GetHandle(), -1);
  // Slot 7 is now the only empty one, so the next Take must find it. Its number is still in
  // all.taken, so the destructor frees it again at the end.
  Client_FreeHandle(7);
  EXPECT_EQ(Client_GetHandle(), 7);
  Client_FreeHandle(1000);  // out of range: ignored
  EXPECT_EQ(Client_GetHandle(), -1);
}

TEST(Channel, WritesThatCannotBeMadeAnswerFalse) {
  ListenerProcess listener;
  int index = Client_GetHandle();
  ASSERT_GE(index, 0);
  const unsigned slot = static_cast<unsigned>(index);
  // 1000 is one past the last index, so Get answers null before any block is touched.
  EXPECT_FALSE(Client_WriteToActiveX(1000, "Type:X;"));
  EXPECT_FALSE(Client_WriteToActiveX(slot, nullptr));
  // This success shows that the slot and the listener were good, so the false after the free comes
  // from the free alone.
  EXPECT_TRUE(Client_WriteToActiveX(slot, "Type:X;"));
  Client_FreeHandle(slot);
  EXPECT_FALSE(Client_WriteToActiveX(slot, "Type:X;"));
}

TEST(Channel, ANoticeReachesTheListenerProcess) {
  ListenerProcess listener;
  int slot = Client_GetHandle();
  ASSERT_GE(slot, 0);
  const std::string notice = "Type:HighLightPoint;IndexCode:1000001;IndexWnd:3;";
  EXPECT_TRUE(Client_WriteToActiveX(slot, notice.c_str()));
  // The listener fills its file before it prints the answer, so Received must come after Ask: read
  // earlier, the file could still be missing or hold an older text.
  EXPECT_EQ(listener.Ask("wait 10000"), "text " + std::to_string(notice.size()));
  EXPECT_EQ(listener.Received(), notice);
  Client_FreeHandle(slot);
}

TEST(Channel, NoListenerGivesFalseAndLeavesTheBlock) {
  int slot = Client_GetHandle();
  ASSERT_GE(slot, 0);
  {
    // The inner scope ends the listener process before the second write. The first write needs
    // only that the listener exists, not that it is waiting, so no command is sent to it.
    ListenerProcess listener;
    ASSERT_TRUE(Client_WriteToActiveX(slot, "Type:Before;"));
  }
  // The listener has gone, and its event with it.
  EXPECT_FALSE(Client_WriteToActiveX(slot, "Type:After;"));
  char buffer[64] = {};
  int length = 0;
  ASSERT_TRUE(Client_ReadFromActiveX(slot, buffer, sizeof buffer, &length));
  EXPECT_EQ(std::string(buffer, length), "Type:Before;");
  Client_FreeHandle(slot);
}

TEST(Channel, LongTextsArriveWholeUpTo65535BytesAndCutBeyond) {
  ListenerProcess listener;
  int slot = Client_GetHandle();
  ASSERT_GE(slot, 0);
  // The first two cases stand on either side of the limit: 65535 bytes arrive whole, and 65536
  // lose their last byte. The one-byte case comes last to show that nothing of the long text
  // before it is left behind the new one.
  struct Case { size_t written, arrives; } cases[] = {{65535, 65535}, {65536, 65535}, {70000, 65535}, {1, 1}};
  for (const Case& c : cases) {
    std::string text(c.written, 'a');
    // A repeating alphabet, unlike a run of one letter, also shows bytes that arrive out of place.
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
    ASSERT_TRUE(Client_WriteToActiveX(slot, text.c_str()));
    EXPECT_EQ(listener.Ask("wait 10000"), "text " + std::to_string(c.arrives)) << c.written;
    EXPECT_EQ(listener.Received(), text.substr(0, c.arrives)) << c.written;
  }
  Client_FreeHandle(slot);
}

TEST(Channel, TwoNoticesBetweenWaitsGiveOneWakeWithTheLaterText) {
  ListenerProcess listener;
  int slot = Client_GetHandle();
  ASSERT_GE(slot, 0);
  // The listener's event resets itself when a wait takes it, and setting it twice before that
  // leaves one signal. The second text overwrites the first in the block. Both texts are 28 bytes
  // long, so only the check of Received tells which one arrived.
  ASSERT_TRUE(Client_WriteToActiveX(slot, "Type:ClosePlayRealGridTrack;"));
  ASSERT_TRUE(Client_WriteToActiveX(slot, "Type:ClosePlayBackGridTrack;"));
  EXPECT_EQ(listener.Ask("wait 10000"), "text 28");
  EXPECT_EQ(listener.Received(), "Type:ClosePlayBackGridTrack;");
  EXPECT_EQ(listener.Ask("wait 200"), "timeout");
  Client_FreeHandle(slot);
}

TEST(Channel, ReadCases) {
  ListenerProcess listener;
  int slot = Client_GetHandle();
  ASSERT_GE(slot, 0);
  const std::string notice = "Type:ClosePlayRealHighLight;IndexCode:42;";
  ASSERT_TRUE(Client_WriteToActiveX(slot, notice.c_str()));
  int length = -1;
  // A null buffer, or a size of 0 below, asks for the length only. Starting length at -1 shows
  // that the call really set it.
  EXPECT_TRUE(Client_ReadFromActiveX(slot, nullptr, 100, &length));
  EXPECT_EQ(length, static_cast<int>(notice.size()));
  length = -1;
  char buffer[128];
  EXPECT_TRUE(Client_ReadFromActiveX(slot, buffer, 0, &length));
  EXPECT_EQ(length, static_cast<int>(notice.size()));
  // The text has 41 bytes: a size of 40 is refused and 41 is enough. No room is needed for a
  // closing zero, so the string below is built from buffer and length.
  EXPECT_FALSE(Client_ReadFromActiveX(slot, buffer, static_cast<unsigned>(notice.size() - 1), &length));
  EXPECT_TRUE(Client_ReadFromActiveX(slot, buffer, static_cast<unsigned>(notice.size()), &length));
  EXPECT_EQ(std::string(buffer, length), notice);
  EXPECT_FALSE(Client_ReadFromActiveX(1000, buffer, sizeof buffer, &length));
  Client_FreeHandle(slot);
  EXPECT_FALSE(Client_ReadFromActiveX(slot, buffer, sizeof buffer, &length));
}

TEST(Channel, AReaderHoldingTheMutexCostsTheWriterABoundedWaitAndADeadOneNothing) {
  ListenerProcess listener;
  int slot = Client_GetHandle();
  ASSERT_GE(slot, 0);
  // The answer "held" comes after the listener owns the mutex, so the write below is sure to meet
  // it taken.
  ASSERT_EQ(listener.Ask("hold"), "held");
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Client_WriteToActiveX(slot, "Type:Blocked;"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  listener.Kill();  // dies owning the mutex
  // The event went with the killed listener, so a write needs a new one to succeed. The mutex left
  // by the dead owner must still be obtainable.
  ListenerProcess next;
  EXPECT_TRUE(Client_WriteToActiveX(slot, "Type:AfterDeath;"));
  EXPECT_EQ(next.Ask("wait 10000"), "text 16");
  EXPECT_EQ(next.Received(), "Type:AfterDeath;");
  Client_FreeHandle(slot);
}

TEST(Channel, FreeingASlotWhileItIsWrittenIsSafe) {
  ListenerProcess listener;
  const std::string text(65535, 'z');
  for (int round = 0; round < 50; ++round) {
    int slot = Client_GetHandle();
    ASSERT_GE(slot, 0);
    // The writer's answer is not checked, since it depends on which thread is first: after the
    // free, Get finds an empty slot. The longest text makes it likelier that the free falls inside
    // the write. The lambda refers to slot and text, so the join must come before the round ends.
    std::thread writer([&] { Client_WriteToActiveX(static_cast<unsigned>(slot), text.c_str()); });
    Client_FreeHandle(static_cast<unsigned>(slot));
    writer.join();
  }
}

}  // namespace
