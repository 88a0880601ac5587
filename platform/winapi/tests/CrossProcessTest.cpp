// Messages between this process and a real second process.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "PeerProcess.h"
#include "PeerProtocol.h"
#include "TestWindow.h"

namespace {

// "平台播放器" in GBK.
const char kPlayerTitle[] = "\xC6\xBD\xCC\xA8\xB2\xA5\xB7\xC5\xC6\xF7";

TEST(CrossProcess, CopyDataRoundTripWithAChinesePayloadAndTheReceiversResult) {
  Peer peer("copydata peer");
  std::string echoed;
  Handler h = [&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_COPYDATA) {
      auto* cds = reinterpret_cast<COPYDATASTRUCT*>(l);
      EXPECT_EQ(cds->dwData, kPeerEchoData);
      EXPECT_EQ(w, peer.hwnd());
      echoed.assign(static_cast<const char*>(cds->lpData), cds->cbData);
      return 1;
    }
    return DefWindowProcA(hwnd, msg, w, l);
  };
  HWND self = MakeWindow(&h);
  // "开始调试成功,已连接到播放器" in GBK, then a 2 KB command-sized block.
  std::string text = "\xBF\xAA\xCA\xBC\xB5\xF7\xCA\xD4\xB3\xC9\xB9\xA6,\xD2\xD1\xC1\xAC\xBD\xD3\xB5\xBD\xB2\xA5\xB7\xC5\xC6\xF7";
  std::string big(2048, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  for (const std::string& payload : {text, big, std::string()}) {
    echoed = "unset";
    COPYDATASTRUCT cds{1, static_cast<DWORD>(payload.size()), const_cast<char*>(payload.data())};
    LRESULT r = SendMessageA(peer.hwnd(), WM_COPYDATA, static_cast<WPARAM>(self), reinterpret_cast<LPARAM>(&cds));
    EXPECT_EQ(r, PeerHash(payload.data(), payload.size()));
    EXPECT_EQ(echoed, payload);
  }
  DestroyWindow(self);
}

TEST(CrossProcess, HeartbeatStylePostsArriveInOrder) {
  Peer peer("heartbeat peer");
  std::vector<LPARAM> beats;
  Handler h = [&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == kPeerBeat) {
      beats.push_back(l);
      if (beats.size() == 200) PostQuitMessage(0);
    }
    return DefWindowProcA(hwnd, msg, w, l);
  };
  HWND self = MakeWindow(&h);
  AdmitPeerAnswers(self);
  EXPECT_TRUE(PostMessageA(peer.hwnd(), kPeerHeartbeats, static_cast<WPARAM>(self), 200));
  RunLoop();
  ASSERT_EQ(beats.size(), 200u);
  for (LPARAM i = 0; i < 200; ++i) EXPECT_EQ(beats[i], i);
  DestroyWindow(self);
}

TEST(CrossProcess, MutualSendsDoNotDeadlock) {
  Peer peer("mutual peer");
  Handler h = [](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == kPeerPong) return static_cast<LRESULT>(w * 100);
    return DefWindowProcA(hwnd, msg, w, l);
  };
  HWND self = MakeWindow(&h);
  AdmitPeerAnswers(self);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerPing, static_cast<WPARAM>(self), i), (i + 1) * 100 + 1);
  }
  DestroyWindow(self);
}

// A library with its own copy of the layer leaves the program's socket to
// the program's copy: its windows stay reachable from other processes.
TEST(CrossProcess, ALibraryWithItsOwnLayerLeavesTheProgramsWindowsReachable) {
  Peer peer("two layers", (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libSecondLayerLib.so").string());
  ASSERT_NE(peer.hwnd(), 0u);
  Handler h = [](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == kPeerPong) return static_cast<LRESULT>(w * 100);
    return DefWindowProcA(hwnd, msg, w, l);
  };
  HWND self = MakeWindow(&h);
  AdmitPeerAnswers(self);
  DWORD_PTR result = 0;
  const bool reached =
      SendMessageTimeoutA(peer.hwnd(), kPeerPing, static_cast<WPARAM>(self), 4, SMTO_NORMAL, 10000, &result) != 0;
  DestroyWindow(self);
  // An unreached peer is ended by its fixture.
  ASSERT_TRUE(reached);
  EXPECT_EQ(result, 501u);
  EXPECT_TRUE(PostMessageA(peer.hwnd(), WM_CLOSE, 0, 0));
  EXPECT_EQ(peer.Wait(), 0);
}

TEST(CrossProcess, FindWindowByGbkTitleAndTheOwnerOfAnotherProcess) {
  Peer peer(kPlayerTitle);
  EXPECT_EQ(FindWindowA(nullptr, kPlayerTitle), peer.hwnd());
  EXPECT_EQ(FindWindowA("WinapiPeer", kPlayerTitle), peer.hwnd());
  DWORD pid = 0;
  EXPECT_NE(GetWindowThreadProcessId(peer.hwnd(), &pid), 0u);
  EXPECT_EQ(pid, static_cast<DWORD>(peer.pid()));
  char title[64];
  EXPECT_EQ(GetWindowTextA(peer.hwnd(), title, sizeof(title)), 10);
  EXPECT_STREQ(title, kPlayerTitle);
  // Handles are unique across the processes.
  Handler h;
  HWND self = MakeWindow(&h);
  EXPECT_NE(self, peer.hwnd());
  DestroyWindow(self);
}

// FindWindow over another process's windows follows their titles as they
// change and their kinds: children and message-only windows are never found.
TEST(CrossProcess, FindWindowFollowsTheTitlesAndKindsOfAnotherProcesssWindows) {
  Peer peer("find peer");
  auto renamed = static_cast<HWND>(SendMessageA(peer.hwnd(), kPeerNewWindow, 0, 0));
  const std::string newTitle = "\xD6\xD8\xC3\xFC\xC3\xFB\xB5\xC4\xB4\xB0\xBF\xDA";  // "重命名的窗口" in GBK
  ASSERT_TRUE(SetWindowTextA(renamed, newTitle.c_str()));
  ASSERT_NE(SendMessageA(peer.hwnd(), kPeerNewKind, 0, 0), 0);  // a child titled "extra"
  ASSERT_NE(SendMessageA(peer.hwnd(), kPeerNewKind, 2, 0), 0);  // a message-only window titled "extra"
  auto painted = static_cast<HWND>(SendMessageA(peer.hwnd(), kPeerNewPainted, 0, 0));
  const struct {
    const char* className;
    const char* title;
    HWND expected;
  } cases[] = {
      {nullptr, "find peer", peer.hwnd()},
      {"winapipeer", "find peer", peer.hwnd()},
      {"WINAPIPEER", "find peer", peer.hwnd()},
      {"WinapiPeer", "find pee", 0},
      {nullptr, newTitle.c_str(), renamed},
      {"WinapiPeer", newTitle.c_str(), renamed},
      {nullptr, "extra", 0},
      {"WinapiPeerPainted", nullptr, painted},
      {"WinapiPeerPainte", nullptr, 0},
      {"WinapiPeer", "painted", 0},
      {"WinapiPeerPainted", "painted", painted},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindWindowA(c.className, c.title), c.expected)
        << (c.className ? c.className : "(any class)") << " / " << (c.title ? c.title : "(any title)");
  }
  ASSERT_TRUE(SetWindowTextA(renamed, "extra"));
  EXPECT_EQ(FindWindowA(nullptr, newTitle.c_str()), 0u) << "the old title";
  EXPECT_EQ(FindWindowA(nullptr, "extra"), renamed) << "the new title";
  EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerDropWindow, static_cast<WPARAM>(painted), 0), TRUE);
  EXPECT_EQ(FindWindowA("WinapiPeerPainted", nullptr), 0u);
  peer.Kill();
  EXPECT_EQ(FindWindowA(nullptr, "extra"), 0u);
  EXPECT_EQ(FindWindowA("WinapiPeer", nullptr), 0u);
}

TEST(CrossProcess, AWindowOfAKilledProcessIsGone) {
  Peer peer(kPlayerTitle);
  HWND hwnd = peer.hwnd();
  EXPECT_TRUE(IsWindow(hwnd));
  peer.Kill();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(FindWindowA(nullptr, kPlayerTitle), 0u);
  EXPECT_EQ(SendMessageA(hwnd, kPeerPing, 0, 0), 0);
  EXPECT_FALSE(PostMessageA(hwnd, kPeerBeat, 0, 0));
  DWORD pid = 1;
  EXPECT_EQ(GetWindowThreadProcessId(hwnd, &pid), 0u);
  EXPECT_EQ(pid, 0u);
}

// A child the peer forked holds the peer's open files on, and with them
// what told the peer alive: the peer's windows go with the peer all the same.
TEST(CrossProcess, AWindowOfAKilledProcessIsGoneWhileAChildItForkedLivesOn) {
  Peer peer("forking peer");
  HWND hwnd = peer.hwnd();
  const auto child = static_cast<pid_t>(SendMessageA(hwnd, kPeerForkSleeper, 0, 0));
  ASSERT_GT(child, 0);
  peer.Kill();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(FindWindowA(nullptr, "forking peer"), 0u);
  EXPECT_EQ(SendMessageA(hwnd, kPeerPing, 0, 0), 0);
  kill(child, SIGKILL);
}

TEST(CrossProcess, AReceiverThatDiesDuringASendReleasesTheSender) {
  Peer peer("dying peer");
  DWORD_PTR result = 99;
  EXPECT_EQ(SendMessageTimeoutA(peer.hwnd(), kPeerDie, 0, 0, SMTO_NORMAL, 20000, &result), 0);
  EXPECT_EQ(result, 0u);
  EXPECT_TRUE(WIFEXITED(peer.Wait()));
}

TEST(CrossProcess, AWindowDestroyedInALivePeerIsGone) {
  Peer peer("two-window peer");
  auto extra = static_cast<HWND>(SendMessageA(peer.hwnd(), kPeerNewWindow, 0, 0));
  ASSERT_NE(extra, 0u);
  EXPECT_TRUE(IsWindow(extra));
  COPYDATASTRUCT cds{1, 0, nullptr};
  EXPECT_EQ(SendMessageA(extra, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), PeerHash(nullptr, 0));
  EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerDropWindow, static_cast<WPARAM>(extra), 0), TRUE);
  EXPECT_FALSE(IsWindow(extra));
  DWORD_PTR result = 5;
  EXPECT_EQ(SendMessageTimeoutA(extra, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 5000, &result), 0);
  EXPECT_EQ(result, 0u);
  EXPECT_FALSE(PostMessageA(extra, kPeerBeat, 0, 0));
  EXPECT_TRUE(IsWindow(peer.hwnd()));
}

TEST(CrossProcess, CopyDataIsNeverPostedAcross) {
  Peer peer("post peer");
  COPYDATASTRUCT cds{1, 0, nullptr};
  EXPECT_FALSE(PostMessageA(peer.hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)));
  // The peer still answers afterwards.
  EXPECT_EQ(SendMessageA(peer.hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), PeerHash(nullptr, 0));
}

TEST(CrossProcess, TheReceiverLearnsWhichProcessSentOrPostedAMessage) {
  Peer peer("sender peer");
  const auto self_pid = static_cast<DWORD>(getpid());
  std::vector<DWORD> seen;
  Handler h = [&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == kPeerBeat) {
      seen.push_back(static_cast<DWORD>(l));
      seen.push_back(GetMessageSenderProcessId());
      PostQuitMessage(0);
    }
    if (msg == kPeerPong) return static_cast<LRESULT>(GetMessageSenderProcessId());
    return DefWindowProcA(hwnd, msg, w, l);
  };
  HWND self = MakeWindow(&h);
  AdmitPeerAnswers(self);
  EXPECT_EQ(GetMessageSenderProcessId(), 0u);
  // A send across, and the peer's send back to us while we wait.
  EXPECT_EQ(static_cast<DWORD>(SendMessageA(peer.hwnd(), kPeerWhoSent, 0, 0)), self_pid);
  EXPECT_EQ(static_cast<DWORD>(SendMessageA(peer.hwnd(), kPeerPing, static_cast<WPARAM>(self), 0)),
            static_cast<DWORD>(peer.pid()) + 1);
  // A post across, answered with a post.
  EXPECT_TRUE(PostMessageA(peer.hwnd(), kPeerWhoSent, static_cast<WPARAM>(self), 0));
  RunLoop();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], self_pid);
  EXPECT_EQ(seen[1], static_cast<DWORD>(peer.pid()));
  // Our own messages name us; outside any message there is no sender.
  EXPECT_EQ(static_cast<DWORD>(SendMessageA(self, kPeerPong, 0, 0)), self_pid);
  EXPECT_EQ(GetMessageSenderProcessId(), 0u);
  DestroyWindow(self);
}

TEST(CrossProcess, TextMessagesCarryTheirTextBothWays) {
  Peer peer("text peer");
  // "新标题" in GBK.
  const char kTitle[] = "\xD0\xC2\xB1\xEA\xCC\xE2";
  EXPECT_TRUE(SetWindowTextA(peer.hwnd(), kTitle));
  char title[64] = {};
  EXPECT_EQ(GetWindowTextA(peer.hwnd(), title, sizeof(title)), 6);
  EXPECT_STREQ(title, kTitle);
  char buffer[64];
  std::memset(buffer, 'x', sizeof(buffer));
  EXPECT_EQ(SendMessageA(peer.hwnd(), WM_GETTEXT, sizeof(buffer), reinterpret_cast<LPARAM>(buffer)), 6);
  EXPECT_STREQ(buffer, kTitle);
  // A buffer too small gets what fits, ended.
  char small[5];
  EXPECT_EQ(SendMessageA(peer.hwnd(), WM_GETTEXT, sizeof(small), reinterpret_cast<LPARAM>(small)), 4);
  EXPECT_EQ(std::string(small), std::string(kTitle, 4));
  EXPECT_EQ(SendMessageA(peer.hwnd(), WM_GETTEXTLENGTH, 0, 0), 6);
}

TEST(CrossProcess, MessagesThatCarryAPointerAreRefusedBeforeTheyLeave) {
  Peer peer("pointer peer");
  CREATESTRUCTA cs{};
  SetLastError(0);
  EXPECT_EQ(SendMessageA(peer.hwnd(), WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(PostMessageA(peer.hwnd(), WM_TIMER, 1, reinterpret_cast<LPARAM>(&cs)));
  EXPECT_FALSE(PostMessageA(peer.hwnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x")));
  // Numbers still cross; the programs' own messages too.
  EXPECT_TRUE(PostMessageA(peer.hwnd(), WM_TIMER, 1, 0));
  COPYDATASTRUCT cds{1, 0, nullptr};
  EXPECT_EQ(SendMessageA(peer.hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), PeerHash(nullptr, 0));
}

// The receiver does not trust the sender's layer either: frames written
// straight onto its socket with pointers in them harm nothing.
TEST(CrossProcess, AReceiverNeverFollowsAPointerOfAnotherProcess) {
  Peer peer("raw frame peer");
  struct Frame {
    uint32_t magic, kind;
    uint64_t requestId;
    uint32_t hwnd, msg;
    uint64_t wParam;
    int64_t lParam;
    uint64_t copyData;
    uint32_t senderPid, senderTid, payloadSize, status;
  };
  static_assert(sizeof(Frame) == 64);
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string path = g_directory.SocketOf(peer.pid());
  std::snprintf(addr.sun_path, sizeof(addr.sun_path), "%s", path.c_str());
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  const int64_t wild = 0x10;  // an address that is nobody's
  std::vector<Frame> frames{
      {0x4B574D31, 2, 0, peer.hwnd(), WM_TIMER, 1, wild, 0, 0, 0, 0, 0},         // posted timer "procedure"
      {0x4B574D31, 1, 1, peer.hwnd(), WM_SETTEXT, 0, wild, 0, 0, 0, 0, 0},       // text without its text
      {0x4B574D31, 1, 2, peer.hwnd(), WM_GETTEXT, 64, wild, 0, 0, 0, 0, 0},      // a buffer of ours
      {0x4B574D31, 1, 3, peer.hwnd(), WM_GETMINMAXINFO, 0, wild, 0, 0, 0, 0, 0}, // refused
  };
  for (const Frame& f : frames) ASSERT_EQ(write(fd, &f, sizeof(f)), static_cast<ssize_t>(sizeof(f)));
  for (int i = 0; i < 3; ++i) {
    Frame reply{};
    ASSERT_EQ(recv(fd, &reply, sizeof(reply), MSG_WAITALL), static_cast<ssize_t>(sizeof(reply)));
    std::vector<char> text(reply.payloadSize);
    if (!text.empty()) {
      ASSERT_EQ(recv(fd, text.data(), text.size(), MSG_WAITALL), static_cast<ssize_t>(text.size()));
    }
    if (reply.requestId == 3) {
      EXPECT_EQ(reply.status, 1u);
    }
    if (reply.requestId == 2) {
      EXPECT_EQ(std::string(text.begin(), text.end()), "");
    }
  }
  close(fd);
  // Still alive and answering.
  EXPECT_EQ(SendMessageA(peer.hwnd(), WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST(CrossProcess, TheSocketOfAKilledProcessIsRemovedByTheNextOne) {
  std::string socket;
  {
    Peer killed("killed peer");
    socket = g_directory.SocketOf(killed.pid());
    ASSERT_FALSE(socket.empty());
    ASSERT_TRUE(std::filesystem::exists(socket));
    killed.Kill();
  }
  EXPECT_TRUE(std::filesystem::exists(socket));
  Peer next("next peer");
  EXPECT_FALSE(std::filesystem::exists(socket));
}

TEST(CrossProcess, ALargeBlockToAStoppedReceiverTimesOutAndBlocksNothingElse) {
  Peer peer("stopped peer");
  COPYDATASTRUCT small{1, 0, nullptr};
  ASSERT_EQ(SendMessageA(peer.hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&small)), PeerHash(nullptr, 0));
  std::string big(16u * 1024 * 1024, 'v');
  COPYDATASTRUCT cds{1, static_cast<DWORD>(big.size()), big.data()};
  kill(peer.pid(), SIGSTOP);
  auto before = std::chrono::steady_clock::now();
  DWORD_PTR result = 7;
  EXPECT_EQ(SendMessageTimeoutA(peer.hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 300, &result), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_EQ(result, 0u);
  // Far within what a blocked write would have taken (for ever).
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(15));
  // The usual connection is not stuck behind a half-written block.
  kill(peer.pid(), SIGCONT);
  EXPECT_EQ(SendMessageA(peer.hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&small)), PeerHash(nullptr, 0));
  // And a large block to a running receiver still arrives whole.
  EXPECT_EQ(SendMessageTimeoutA(peer.hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 60000, &result), 1);
  EXPECT_EQ(static_cast<LRESULT>(result), PeerHash(big.data(), big.size()));
}

// One program holding more windows than the old fixed table had leaves
// room for the others, and every handle stays its own.
TEST(CrossProcess, ManyWindowsOfOneProcessStopNobodyElse) {
  Peer peer("crowded peer");
  Handler h;
  std::vector<HWND> ours;
  for (int i = 0; i < 4500; ++i) {
    HWND w = MakeWindow(&h);
    ASSERT_NE(w, 0u) << i;
    ours.push_back(w);
  }
  auto theirs = static_cast<HWND>(SendMessageA(peer.hwnd(), kPeerNewWindow, 0, 0));
  ASSERT_NE(theirs, 0u);
  EXPECT_EQ(std::count(ours.begin(), ours.end(), theirs), 0);
  EXPECT_EQ(std::set<HWND>(ours.begin(), ours.end()).size(), ours.size());
  EXPECT_TRUE(IsWindow(theirs));
  EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerIsWindow, static_cast<WPARAM>(ours.back()), 0), TRUE);
  // The index grew under the peer's windows: they are found as before.
  EXPECT_EQ(FindWindowA(nullptr, "crowded peer"), peer.hwnd());
  EXPECT_EQ(FindWindowA("WinapiPeer", "extra"), theirs);
  for (HWND w : ours) DestroyWindow(w);
  EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerIsWindow, static_cast<WPARAM>(ours.back()), 0), FALSE);
}

// A child forked after this process used the layer publishes its windows
// as its own, and its end takes nothing of ours with it.
TEST(CrossProcess, AForkedChildIsAProcessOfItsOwn) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the thread sanitizer does not run threads started after a multi-threaded fork";
#endif
#if defined(__SANITIZE_ADDRESS__)
  // The leak check at the normal end of the child can wait for ever on a lock
  // another thread of the parent held at the fork.
  GTEST_SKIP() << "the leak checker may hang in a child forked from a multi-threaded process";
#endif
  Handler h;
  HWND ours = MakeWindow(&h);
  std::string socket = g_directory.SocketOf(getpid());
  ASSERT_FALSE(socket.empty());
  ASSERT_TRUE(std::filesystem::exists(socket));
  int toParent[2], toChild[2];
  ASSERT_EQ(pipe(toParent), 0);
  ASSERT_EQ(pipe(toChild), 0);
  pid_t child = fork();
  if (child == 0) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "ForkedChild";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "ForkedChild", "forked", WS_POPUP, 0, 0, 5, 5, 0, 0, 0, nullptr);
    if (write(toParent[1], &w, sizeof(w)) != sizeof(w)) _exit(2);
    char go;
    if (read(toChild[0], &go, 1) != 1) _exit(3);
    std::exit(0);  // with the handlers a normal end runs
  }
  HWND theirs = 0;
  pollfd ready{toParent[0], POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, 30000), 1);
  ASSERT_EQ(read(toParent[0], &theirs, sizeof(theirs)), static_cast<ssize_t>(sizeof(theirs)));
  ASSERT_NE(theirs, 0u);
  DWORD pid = 0;
  GetWindowThreadProcessId(theirs, &pid);
  EXPECT_EQ(pid, static_cast<DWORD>(child));
  EXPECT_FALSE(g_directory.SocketOf(child).empty());
  ASSERT_EQ(write(toChild[1], "g", 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(IsWindow(theirs));
  EXPECT_TRUE(IsWindow(ours));
  EXPECT_TRUE(std::filesystem::exists(socket));
  // Still reachable: a peer finds and answers us.
  Peer peer("after fork peer");
  EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerIsWindow, static_cast<WPARAM>(ours), 0), TRUE);
  for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) close(fd);
  DestroyWindow(ours);
}

TEST(CrossProcess, ClosingThePeerEndsItsLoop) {
  Peer peer("closing peer");
  EXPECT_TRUE(PostMessageA(peer.hwnd(), WM_CLOSE, 0, 0));
  int status = peer.Wait();
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
