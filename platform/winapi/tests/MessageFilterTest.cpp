// The message filter between processes: what a window of another process
// takes from WM_USER up, what it refuses and how a refusal looks to the
// sender, and the list view's record messages, with which any process of the
// user could end a program holding a list.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "PeerProcess.h"
#include "PeerProtocol.h"
#include "TestWindow.h"
#include "winapi/commctrl.h"
#include "winapi/windows.h"

namespace {

constexpr UINT kForeign = WM_USER + 100;  // outside the peer's protocol
constexpr LPARAM kGarbage = 0x41414141;

// A folder of the test's own, gone with it.
struct PrivateFolder {
  PrivateFolder() {
    char pattern[] = "/tmp/kavrel-filter-test-XXXXXX";
    if (mkdtemp(pattern) != nullptr) path = pattern;
  }
  ~PrivateFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

// A window of ours that the peer answers with beats.
class Answers {
 public:
  Answers() : hwnd_(MakeWindow(&handler_)) { AdmitPeerAnswers(hwnd_); }
  ~Answers() { DestroyWindow(hwnd_); }
  // Posts from one process arrive in posting order: once the peer answers
  // this post, it has taken, or dropped, every one posted before it.
  bool Sync(HWND peer) {
    const int before = beats_;
    return PostMessageA(peer, kPeerWhoSent, static_cast<WPARAM>(hwnd_), 0) &&
           PumpUntil([&] { return beats_ > before; });
  }

 private:
  int beats_ = 0;
  Handler handler_ = [this](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == kPeerBeat) ++beats_;
    return DefWindowProcA(hwnd, msg, w, l);
  };
  HWND hwnd_;
};

// A send that the receiver refused: 0, with the sender's last error.
void ExpectRefused(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  SetLastError(0);
  EXPECT_EQ(SendMessageA(hwnd, msg, wParam, lParam), 0) << "message " << msg;
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << "message " << msg;
}

bool StillRunning(const Peer& peer) { return waitpid(peer.pid(), nullptr, WNOHANG) == 0; }

}  // namespace

TEST(MessageFilter, AMessageTheWindowDoesNotAdmitIsRefusedAndOneItAdmitsArrives) {
  Peer peer("filter peer");
  Answers answers;
  ExpectRefused(peer.hwnd(), kForeign, 41, 0);
  DWORD_PTR result = 7;
  SetLastError(0);
  EXPECT_EQ(SendMessageTimeoutA(peer.hwnd(), kForeign, 41, 0, SMTO_NORMAL, 10000, &result), 0);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(result, 0u);
  // A post leaves the sender before the receiver decides: it is dropped there.
  EXPECT_TRUE(PostMessageA(peer.hwnd(), kForeign, 41, 0));
  ASSERT_TRUE(answers.Sync(peer.hwnd())) << "the peer's beat did not come";
  EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerLastForeign, 0, 0), 0);

  // Once the window admits it, it arrives, sent and posted.
  ASSERT_EQ(SendMessageA(peer.hwnd(), kPeerAdmit, kForeign, 0), TRUE);
  EXPECT_EQ(SendMessageA(peer.hwnd(), kForeign, 41, 0), 42);
  EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerLastForeign, 0, 0), static_cast<LRESULT>(kForeign));
  ASSERT_EQ(SendMessageA(peer.hwnd(), kPeerAdmit, kForeign + 1, 0), TRUE);
  EXPECT_TRUE(PostMessageA(peer.hwnd(), kForeign + 2, 0, 0));  // still refused
  EXPECT_TRUE(PostMessageA(peer.hwnd(), kForeign + 1, 0, 0));
  ASSERT_TRUE(answers.Sync(peer.hwnd())) << "the peer's beat did not come";
  EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerLastForeign, 0, 0), static_cast<LRESULT>(kForeign + 1));
  EXPECT_TRUE(PostMessageA(peer.hwnd(), kForeign + 2, 0, 0));
  ASSERT_TRUE(answers.Sync(peer.hwnd())) << "the peer's beat did not come";
  EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerLastForeign, 0, 0), static_cast<LRESULT>(kForeign + 1));
}

TEST(MessageFilter, TheListViewsRecordMessagesNeverReachItFromAnotherProcess) {
  Peer peer("list peer");
  const auto list = static_cast<HWND>(SendMessageA(peer.hwnd(), kPeerNewListView, 0, 0));
  ASSERT_NE(list, 0u);
  // Not even when the program tries to admit one.
  EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerAdmit, LVM_GETITEMTEXTA, static_cast<LPARAM>(list)),
            -static_cast<LRESULT>(ERROR_ACCESS_DENIED));
  for (UINT msg : {LVM_GETITEMTEXTA, LVM_GETITEMA, LVM_SETITEMA, LVM_INSERTITEMA, LVM_SETITEMTEXTA, LVM_GETITEMRECT,
                   LVM_INSERTCOLUMNA, LVM_GETITEMCOUNT}) {
    EXPECT_TRUE(PostMessageA(list, msg, 0, kGarbage));
    ExpectRefused(list, msg, 0, kGarbage);
  }
  Answers answers;
  ASSERT_TRUE(answers.Sync(peer.hwnd())) << "the peer's beat did not come; running: " << StillRunning(peer);
  EXPECT_TRUE(StillRunning(peer));
  EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerIsWindow, static_cast<WPARAM>(list), 0), TRUE);
}

TEST(MessageFilter, ADeclaredRecordMessageIsRefusedThoughTheWindowAdmittedIt) {
  Peer peer("record peer");
  ASSERT_EQ(SendMessageA(peer.hwnd(), kPeerAdmit, kForeign, 0), TRUE);
  EXPECT_EQ(SendMessageA(peer.hwnd(), kForeign, 1, 0), 2);
  ASSERT_EQ(SendMessageA(peer.hwnd(), kPeerDeclareRecord, kForeign, 0), TRUE);
  ExpectRefused(peer.hwnd(), kForeign, 1, 0);
  EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerAdmit, kForeign, 0), -static_cast<LRESULT>(ERROR_ACCESS_DENIED));
}

TEST(MessageFilter, AClassAdmitsForEachOfItsWindowsAndAWindowMayStillRefuse) {
  Peer peer("class peer");
  // The peer's class admits its protocol: a second window of it takes it too.
  const auto extra = static_cast<HWND>(SendMessageA(peer.hwnd(), kPeerNewWindow, 0, 0));
  ASSERT_NE(extra, 0u);
  EXPECT_EQ(SendMessageA(extra, kPeerIsWindow, static_cast<WPARAM>(extra), 0), TRUE);
  // What one window admits, another of its class does not.
  ASSERT_EQ(SendMessageA(peer.hwnd(), kPeerAdmit, kForeign, 0), TRUE);
  EXPECT_EQ(SendMessageA(peer.hwnd(), kForeign, 1, 0), 2);
  ExpectRefused(extra, kForeign, 1, 0);
  // A window that refuses what its class admits.
  ASSERT_EQ(SendMessageA(peer.hwnd(), kPeerRefuse, kPeerIsWindow, static_cast<LPARAM>(extra)), TRUE);
  ExpectRefused(extra, kPeerIsWindow, static_cast<WPARAM>(extra), 0);
  EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerIsWindow, static_cast<WPARAM>(extra), 0), TRUE);
}

TEST(MessageFilter, MessagesWithinTheProcessAreNeverFiltered) {
  std::vector<WPARAM> got;
  Handler h = [&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == kForeign) {
      got.push_back(w);
      return static_cast<LRESULT>(w + 1);
    }
    return DefWindowProcA(hwnd, msg, w, l);
  };
  HWND self = MakeWindow(&h);  // admits nothing
  EXPECT_EQ(SendMessageA(self, kForeign, 1, 0), 2);
  LRESULT sent = 0;
  BOOL posted = FALSE;
  std::thread other([&] {
    sent = SendMessageA(self, kForeign, 2, 0);
    posted = PostMessageA(self, kForeign, 3, 0);
  });
  const bool all = PumpUntil([&] { return got.size() == 3; });
  other.join();
  EXPECT_TRUE(all) << "got " << got.size() << " of 3";
  EXPECT_EQ(sent, 3);
  EXPECT_TRUE(posted);
  EXPECT_EQ(got, (std::vector<WPARAM>{1, 2, 3}));
  DestroyWindow(self);
}

TEST(MessageFilter, RefusalsAreLoggedAtMostTenLinesAtATime) {
  PrivateFolder folder;
  ASSERT_FALSE(folder.path.empty());
  const std::string errors = folder.path + "/peer.err";
  Peer peer("log peer", std::string(), errors);
  Answers answers;
  ExpectRefused(peer.hwnd(), kForeign, 5, 0);
  for (WPARAM i = 0; i < 30; ++i) PostMessageA(peer.hwnd(), kForeign + 1, i, kGarbage);
  ASSERT_TRUE(answers.Sync(peer.hwnd())) << "the peer's beat did not come";
  std::ifstream in(errors);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (line.find("refused message") != std::string::npos) lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 10u);
  const std::string us = " by process " + std::to_string(getpid()) + " to window ";
  EXPECT_NE(lines[0].find("refused message " + std::to_string(kForeign) + " (wParam 0x5, lParam 0x0) sent" + us),
            std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find("refused message " + std::to_string(kForeign + 1) + " (wParam 0x0, lParam 0x41414141) posted" +
                          us),
            std::string::npos)
      << lines[1];
}

TEST(MessageFilter, TheFilterCallsRefuseWhatTheyCannotDo) {
  Peer peer("argument peer");
  Handler h;
  HWND own = MakeWindow(&h);
  const struct {
    const char* what;
    HWND hwnd;
    UINT msg;
    DWORD action;
    DWORD error;
  } cases[] = {
      {"a window that does not exist", 0x7FFFFFF0u, kForeign, MSGFLT_ALLOW, ERROR_INVALID_WINDOW_HANDLE},
      {"a window of another process", peer.hwnd(), kForeign, MSGFLT_ALLOW, ERROR_ACCESS_DENIED},
      {"a message below WM_USER", own, WM_USER - 1, MSGFLT_ALLOW, ERROR_INVALID_PARAMETER},
      {"an unknown action", own, kForeign, 7, ERROR_INVALID_PARAMETER},
      {"a list view message", own, LVM_GETITEMTEXTA, MSGFLT_ALLOW, ERROR_ACCESS_DENIED},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_FALSE(ChangeWindowMessageFilterEx(c.hwnd, c.msg, c.action, nullptr)) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  CHANGEFILTERSTRUCT change{sizeof change, 99};
  EXPECT_TRUE(ChangeWindowMessageFilterEx(own, kForeign, MSGFLT_ALLOW, &change));
  EXPECT_EQ(change.ExtStatus, MSGFLTINFO_NONE);
  EXPECT_TRUE(ChangeWindowMessageFilterEx(own, kForeign, MSGFLT_DISALLOW, nullptr));
  SetLastError(0);
  EXPECT_FALSE(ChangeClassMessageFilter("NoSuchClass", kForeign, MSGFLT_ALLOW));
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
  SetLastError(0);
  EXPECT_FALSE(ChangeClassMessageFilter("TestWnd", LVM_GETITEMA, MSGFLT_ALLOW));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(ChangeClassMessageFilter("TestWnd", kForeign, MSGFLT_ALLOW));
  EXPECT_TRUE(ChangeClassMessageFilter("TestWnd", kForeign, MSGFLT_DISALLOW));
  DestroyWindow(own);
}
