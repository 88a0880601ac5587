/*
 * Exercises the portability runtime against the real system. The socket tests connect to a
 * listener on the loopback address, once with an echoing peer thread and once after the listener
 * has closed. The thread test stops a worker through an event, and the mutex test checks re-entry
 * and exclusion with a second thread.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "dovane/dovane.h"

namespace {

// A listening socket on 127.0.0.1 at a port the system picks.
struct Listener {
  // sa starts zeroed, and binding to port 0 makes the system choose a free one; getsockname then
  // reads back which.
  Listener() {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
    listen(fd, 4);
    socklen_t len = sizeof(sa);
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    port = ntohs(sa.sin_port);
  }
  ~Listener() { close(fd); }
  int fd;
  uint16_t port;
};

TEST(DovaneSocket, ConnectsSendsAndReceivesOverLoopback) {
  Listener listener;
  // The peer collects the full 512 bytes before it answers, since one recv may return fewer, and
  // then closes so that the client can see the end of the stream.
  std::thread echo([&] {
    int peer = accept(listener.fd, nullptr, nullptr);
    char buffer[512];
    size_t got = 0;
    while (got < sizeof(buffer)) {
      ssize_t n = recv(peer, buffer + got, sizeof(buffer) - got, 0);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    send(peer, buffer, got, 0);
    close(peer);
  });
  int32_t s = DOVANE_CreateSocket(DOVANE_AF_INET, DOVANE_SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  DOVANE_ADDR addr;
  ASSERT_EQ(DOVANE_MakeAddrByString(DOVANE_AF_INET, "127.0.0.1", listener.port, &addr), 0);
  ASSERT_EQ(DOVANE_ConnectWithTimeOut(s, &addr, 5000), 0);
  char out[512];
  // Runs through all 256 byte values twice, zero bytes included.
  for (int i = 0; i < 512; ++i) out[i] = static_cast<char>(i);
  EXPECT_EQ(DOVANE_Sendn(s, out, 512, 5000), 512);
  char in[512];
  int32_t got = 0;
  // The echo may arrive in several pieces, so receive until all of it is there.
  while (got < 512) {
    int32_t n = DOVANE_Recv(s, in + got, 512 - got);
    ASSERT_GT(n, 0);
    got += n;
  }
  EXPECT_EQ(std::memcmp(in, out, 512), 0);
  EXPECT_EQ(DOVANE_Recv(s, in, 512), 0);  // the peer closed
  DOVANE_CloseSocket(s, 0);
  // The thread uses listener by reference, so it must end before listener goes out of scope.
  echo.join();
}

TEST(DovaneSocket, RefusedConnectionAndBadInputFail) {
  uint16_t closedPort;
  {
    // The listener closes at the end of this block, which leaves a port number that nobody listens
    // on.
    Listener gone;
    closedPort = gone.port;
  }
  int32_t s = DOVANE_CreateSocket(DOVANE_AF_INET, DOVANE_SOCK_STREAM, 0);
  DOVANE_ADDR addr;
  DOVANE_MakeAddrByString(DOVANE_AF_INET, "127.0.0.1", closedPort, &addr);
  EXPECT_EQ(DOVANE_ConnectWithTimeOut(s, &addr, 5000), -1);
  DOVANE_CloseSocket(s, 1);
  EXPECT_EQ(DOVANE_MakeAddrByString(DOVANE_AF_INET, "not-an-address", 80, &addr), -1);
  EXPECT_EQ(DOVANE_CreateSocket(10, DOVANE_SOCK_STREAM, 0), -1);
  EXPECT_EQ(DOVANE_Sendn(-1, "x", 1, 10), -1);
  EXPECT_EQ(DOVANE_Htonl(0x01020304u), htonl(0x01020304u));
  EXPECT_EQ(DOVANE_Ntohl(DOVANE_Htonl(0xA1B2C3D4u)), 0xA1B2C3D4u);
}

TEST(DovaneThread, StopEventEndsAThreadThatWaitsOnIt) {
  struct Context {
    DOVANE_HANDLE stop;
    // Counted by the worker and read by the test thread, hence atomic.
    std::atomic<int> beats{0};
  } ctx;
  ctx.stop = DOVANE_CreateEvent(0);
  DOVANE_HANDLE thread = DOVANE_Thread_Create(
      [](void* p) -> void* {
        // Each wait of 1 ms that times out adds a beat; the loop ends once the wait sees the event
        // set.
        auto* c = static_cast<Context*>(p);
        while (DOVANE_WaitForSingleObject(c->stop, 1) == DOVANE_WAIT_TIMEOUT) c->beats++;
        return nullptr;
      },
      &ctx, 0, 0, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  while (ctx.beats.load() < 3) std::this_thread::yield();
  // Set after at least three beats, so the worker is known to be running and waiting repeatedly.
  EXPECT_EQ(DOVANE_SetEvent(ctx.stop), 1);
  EXPECT_EQ(DOVANE_Thread_Wait(thread), 0);
  // Auto reset: the thread's wait took the event.
  EXPECT_EQ(DOVANE_WaitForSingleObject(ctx.stop, 0), DOVANE_WAIT_TIMEOUT);
  // Closed only after the join, when the worker can no longer touch the event.
  DOVANE_CloseEvent(ctx.stop);
  EXPECT_EQ(DOVANE_SetEvent(nullptr), 0);
}

TEST(DovaneMutex, IsReentrantAndExcludesOtherThreads) {
  static DOVANE_Mutex mutex;
  mutex.Lock();
  // A mutex that is not re-entrant would block this thread here for good.
  mutex.Lock();
  std::atomic<bool> entered{false};
  std::thread other([&] {
    mutex.Lock();
    entered = true;
    mutex.Unlock();
  });
  // Gives the other thread time to reach its Lock. If it is slow to start, the check below still
  // holds.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(entered.load());
  // Two locks need two unlocks; the other thread can enter only after the second.
  mutex.Unlock();
  mutex.Unlock();
  other.join();
  EXPECT_TRUE(entered.load());
}

}  // namespace
