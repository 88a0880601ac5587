// Messages between this process and a real second process.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerPing, static_cast<WPARAM>(self), i), (i + 1) * 100 + 1);
  }
  DestroyWindow(self);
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

TEST(CrossProcess, ClosingThePeerEndsItsLoop) {
  Peer peer("closing peer");
  EXPECT_TRUE(PostMessageA(peer.hwnd(), WM_CLOSE, 0, 0));
  int status = peer.Wait();
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
