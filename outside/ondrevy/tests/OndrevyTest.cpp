// The WebSocket client against a real endpoint on 127.0.0.1: connecting,
// texts both ways, texts while down, the endpoint going away and coming back.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "ondrevy/Ondrevy.h"
#include "testbed/WebSocketTestServer.h"

namespace {

// One callback as it arrived. The tests wait for state 1 on a connection or a received text, and
// for state 0 on a lost link.
struct Event {
  std::string text;
  int state;
};

// g_mutex guards g_events between the callback and the test that waits; g_changed wakes WaitEvent
// after each new event.
std::mutex g_mutex;
std::condition_variable g_changed;
std::vector<Event> g_events;

void Callback(const char* text, int32_t state) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // The text is copied into a std::string, so the event does not need the pointer once the
  // callback has returned.
  g_events.push_back({text, state});
  g_changed.notify_all();
}

// Waits for an event after the first `from` ones that matches.
bool WaitEvent(size_t from, int state, const std::string& text = "", int limitMs = 10000) {
  std::unique_lock<std::mutex> lock(g_mutex);
  // The condition is tested before the first sleep, so an event that came before this call counts
  // too. On a timeout the result is the condition's last value.
  return g_changed.wait_for(lock, std::chrono::milliseconds(limitMs), [&] {
    for (size_t i = from; i < g_events.size(); ++i) {
      // An empty text stands for any text with the wanted state.
      if (g_events[i].state == state && (text.empty() || g_events[i].text == text)) return true;
    }
    return false;
  });
}

// A count taken now can be given to WaitEvent as `from`, so that older events of the same state do
// not match.
size_t EventCount() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_events.size();
}

std::string UrlOf(const WebSocketTestServer& server, const char* path = "/WebS_Client") {
  return "ws://127.0.0.1:" + std::to_string(server.Port()) + path;
}

class OndrevyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Ondrevy_Init(), 1);
    std::lock_guard<std::mutex> lock(g_mutex);
    // The list is shared by all tests of the process, so events of the previous one have to go.
    g_events.clear();
  }
  // Runs even when a failed ASSERT ends a test early; a link left over would make the next
  // Ondrevy_Start answer 0.
  void TearDown() override { Ondrevy_Stop(); }
};

TEST_F(OndrevyTest, OnlyALoopbackWebSocketUrlStarts) {
  // Each entry misses the accepted prefixes in its own way: another host, another scheme, a host
  // name that only begins like an accepted one, or no text at all.
  const char* refused[] = {"ws://10.1.2.3:18000/WebS_Client", "http://127.0.0.1:18000/WebS_Client",
                           "ws://127.0.0.1.example.com:18000/", "wss://127.0.0.1:18000/", "", "ws://localhostx:1/"};
  for (const char* url : refused) EXPECT_EQ(Ondrevy_Start(url, Callback), 0) << url;
  EXPECT_EQ(Ondrevy_Start("ws://127.0.0.1:18000/WebS_Client", nullptr), 0);
  EXPECT_EQ(Ondrevy_Send("before start"), -1);
}

TEST_F(OndrevyTest, TextsGoBothWaysWhileConnected) {
  WebSocketTestServer server;
  ASSERT_TRUE(server.Start());
  ASSERT_EQ(Ondrevy_Start(UrlOf(server).c_str(), Callback), 1);
  EXPECT_EQ(Ondrevy_Start(UrlOf(server).c_str(), Callback), 0);  // one link only
  ASSERT_TRUE(WaitEvent(0, 1));
  // Escaped quotes here and Chinese characters in the next text must both arrive unchanged and in
  // the order sent.
  const std::string gis = "{\"comment\":{\"commenttype\":\"GIS\",\"context\":\"Type:1;Wnd:0;\"}}";
  EXPECT_EQ(Ondrevy_Send(gis.c_str()), 0);
  EXPECT_EQ(Ondrevy_Send("第二条"), 0);
  const std::vector<std::string> texts = server.WaitTexts(2);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], gis);
  EXPECT_EQ(texts[1], "第二条");
  server.Broadcast("from the page");
  EXPECT_TRUE(WaitEvent(0, 1, "from the page"));
}

TEST_F(OndrevyTest, AnotherPathIsRefusedAndRetried) {
  WebSocketTestServer server;
  ASSERT_TRUE(server.Start());
  // Start is expected to succeed although the server refuses this path: a refused connection leads
  // to another attempt, not to a failed Start.
  ASSERT_EQ(Ondrevy_Start(UrlOf(server, "/Other").c_str(), Callback), 1);
  // Each refused attempt is followed by another.
  const auto start = std::chrono::steady_clock::now();
  // Polls for up to ten seconds, since the second attempt comes only after the link's pause.
  while (server.Refused() < 2 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GE(server.Refused(), 2);
  EXPECT_EQ(Ondrevy_Send("dropped"), -1);
}

TEST_F(OndrevyTest, TheLinkComesBackWithTheEndpoint) {
  WebSocketTestServer server;
  ASSERT_TRUE(server.Start());
  // Kept so that the server can come back on the port that the link's URL names.
  const unsigned short port = server.Port();
  ASSERT_EQ(Ondrevy_Start(UrlOf(server).c_str(), Callback), 1);
  ASSERT_TRUE(WaitEvent(0, 1));
  // Counted before the server stops, so that the loss and the new connection must both be new
  // events. Searching from 0, the second wait would be met by the first connection.
  const size_t before = EventCount();
  server.Stop();
  ASSERT_TRUE(WaitEvent(before, 0));
  EXPECT_EQ(Ondrevy_Send("while down"), -1);  // dropped
  ASSERT_TRUE(server.Start(port));
  ASSERT_TRUE(WaitEvent(before, 1));
  EXPECT_EQ(Ondrevy_Send("after"), 0);
  // Only one text is expected, because the one sent while down must not be queued and delivered
  // later.
  const std::vector<std::string> texts = server.WaitTexts(1);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "after");
}

TEST_F(OndrevyTest, StopEndsTheLinkAndItsCallbacks) {
  WebSocketTestServer server;
  ASSERT_TRUE(server.Start());
  ASSERT_EQ(Ondrevy_Start(UrlOf(server).c_str(), Callback), 1);
  ASSERT_TRUE(WaitEvent(0, 1));
  Ondrevy_Stop();
  // Taken after Ondrevy_Stop has returned; any callback after that would raise the count and fail
  // the comparison below.
  const size_t after = EventCount();
  server.Broadcast("too late");
  server.Stop();
  EXPECT_EQ(EventCount(), after);
  EXPECT_EQ(Ondrevy_Send("x"), -1);
  Ondrevy_Stop();  // again: nothing
  // Stopping a link that never connected returns too.
  ASSERT_EQ(Ondrevy_Start("ws://127.0.0.1:1/WebS_Client", Callback), 1);
  Ondrevy_Stop();
}

TEST_F(OndrevyTest, TheLocalUrlTakesItsPortFromTheSetting) {
  // The longest URL here has 32 characters, so 64 bytes hold it uncut with its terminator.
  char url[64];
  unsetenv("KAVREL_WEBSOCKET_PORT");
  Ondrevy_LocalUrl("/WebS_Client", url, sizeof url);
  EXPECT_STREQ(url, "ws://127.0.0.1:18000/WebS_Client");
  setenv("KAVREL_WEBSOCKET_PORT", "23456", 1);
  Ondrevy_LocalUrl("/WebS_Client", url, sizeof url);
  EXPECT_STREQ(url, "ws://127.0.0.1:23456/WebS_Client");
  // 99999 is above the highest port, 65535, so the default port is expected again.
  setenv("KAVREL_WEBSOCKET_PORT", "99999", 1);
  Ondrevy_LocalUrl("/WebS_Client", url, sizeof url);
  EXPECT_STREQ(url, "ws://127.0.0.1:18000/WebS_Client");
  // The environment belongs to the whole process, so the setting is removed for the tests that
  // follow.
  unsetenv("KAVREL_WEBSOCKET_PORT");
}

}  // namespace
