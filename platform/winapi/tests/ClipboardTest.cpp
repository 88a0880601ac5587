// Clipboard text between two processes: through the store in the user's
// folder headless, through the CLIPBOARD selection of a real X server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "PeerProcess.h"
#include "PeerProtocol.h"
#include "TestWindow.h"
#include "winapi/windows.h"

#include "XServer.h"

namespace {

// "云台巡航" in GBK.
const std::string kOurText = "\xD4\xC6\xCC\xA8\xD1\xB2\xBA\xBD preset=3";

void ExchangeWith(Peer& peer) {
  ASSERT_TRUE(PutClipboardText(kOurText));
  EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerClipboardHash, 0, 0), PeerHash(kOurText.data(), kOurText.size()));
  EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerClipboardSet, 0, 0), TRUE);
  std::string text;
  ASSERT_TRUE(TakeClipboardText(&text));
  EXPECT_EQ(text, kPeerClipText);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
}

TEST(Clipboard, TextSetByOneProcessIsReadByAnotherHeadless) {
  unsetenv("DISPLAY");
  Peer peer("clipboard peer");
  ExchangeWith(peer);
}

TEST(Clipboard, OneOpenerAtATimeAndOnlyTheOpenerWrites) {
  unsetenv("DISPLAY");
  Peer peer("clipboard opener peer");
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 2);
  EXPECT_EQ(SetClipboardData(CF_TEXT, mem), nullptr);  // not open
  ASSERT_TRUE(OpenClipboard(0));
  EXPECT_FALSE(OpenClipboard(0));
  // The other process cannot open it meanwhile: its text does not land.
  EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerClipboardSet, 0, 0), FALSE);
  EXPECT_EQ(SetClipboardData(2, mem), nullptr);  // only text
  EXPECT_TRUE(CloseClipboard());
  GlobalFree(mem);
  EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerClipboardSet, 0, 0), TRUE);
}

TEST(Clipboard, TextSetByOneProcessIsReadByAnotherThroughTheXSelection) {
  if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
  XServer server;
  ASSERT_TRUE(server.Start());
  DisplayNamed display(server.Name());
  Peer peer("x11 clipboard peer");
  ExchangeWith(peer);
  // Another X client sees UTF-8 while the peer owns the selection.
  Display* dpy = XOpenDisplay(server.Name().c_str());
  ASSERT_NE(dpy, nullptr);
  EXPECT_NE(XGetSelectionOwner(dpy, XInternAtom(dpy, "CLIPBOARD", False)), 0u);
  XCloseDisplay(dpy);
}

}  // namespace
