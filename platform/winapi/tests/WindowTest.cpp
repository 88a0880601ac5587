// Window classes, creation and destruction, texts, geometry and the walks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "TestWindow.h"

namespace {

// Exercises windows from class registration to destruction, and the state between: text, position,
// visibility, stacking order, parents and painting. Most tests pass a Handler to MakeWindow, which
// hands it over as the creation parameter; CALLBACK_TestProc then routes messages to it, and an
// empty Handler leaves them to DefWindowProcA. Handlers record what arrives and pass it on, so the
// default behaviour stays in place. A Handler is declared before its window and the window is
// destroyed before the test returns, since the window keeps only a pointer to it.
TEST(WindowClass, RegisteringAnExistingClassIsAccepted) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "TwiceRegistered";
  EXPECT_NE(RegisterClassA(&wc), 0);
  // A repeated registration also returns nonzero. MakeWindow registers its class on each call, so
  // this is the usual case in these tests.
  EXPECT_NE(RegisterClassA(&wc), 0);
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr), 0u);
  // Class names are matched without regard to case.
  HWND hwnd = CreateWindowExA(0, "twiceregistered", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
  EXPECT_NE(hwnd, 0u);
  DestroyWindow(hwnd);
}

TEST(CreateWindow, MessagesOfCreationAndDestructionComeInOrder) {
  std::vector<UINT> seen;
  LPVOID paramAtNcCreate = nullptr;
  Handler h = [&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    seen.push_back(msg);
    // The parameter is the Handler's own address. CALLBACK_TestProc stores it before looking the
    // handler up, which is why the handler already sees this first message.
    if (msg == WM_NCCREATE) paramAtNcCreate = reinterpret_cast<CREATESTRUCTA*>(l)->lpCreateParams;
    if (msg == WM_NCDESTROY) {
      // The handle must stay valid through the last message, and becomes invalid by the time
      // DestroyWindow returns.
      EXPECT_TRUE(IsWindow(hwnd));
    }
    return DefWindowProcA(hwnd, msg, w, l);
  };
  HWND hwnd = MakeWindow(&h, "title");
  ASSERT_NE(hwnd, 0u);
  EXPECT_EQ(paramAtNcCreate, &h);
  // Creation may send further messages after these two, so only a minimum is required. Destruction
  // is checked for exactly two.
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0], WM_NCCREATE);
  EXPECT_EQ(seen[1], WM_CREATE);
  seen.clear();
  EXPECT_TRUE(DestroyWindow(hwnd));
  EXPECT_FALSE(IsWindow(hwnd));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], WM_DESTROY);
  EXPECT_EQ(seen[1], WM_NCDESTROY);
}

TEST(CreateWindow, FailsWhenCreateRefuses) {
  Handler h = [](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    // Returning -1 from WM_CREATE cancels the creation, and the caller gets 0 instead of a handle.
    if (msg == WM_CREATE) return -1;
    return DefWindowProcA(hwnd, msg, w, l);
  };
  EXPECT_EQ(MakeWindow(&h), 0u);
}

TEST(CreateWindow, HandlesAre32BitAndChildrenKnowTheirIdAndParent) {
  Handler h;
  // The rectangles give edges, which MakeWindow turns into sizes: the parent is 400 by 400 at
  // (100, 50). The child is 100 by 50 and placed relative to its parent, so on screen it starts at
  // (100 + 10, 50 + 20) = (110, 70).
  HWND parent = MakeWindow(&h, "parent", WS_POPUP | WS_VISIBLE, 0, {100, 50, 500, 450});
  HWND child = MakeWindow(&h, "child", WS_CHILD | WS_VISIBLE, parent, {10, 20, 110, 70}, "TestWnd", 4103);
  // At 32 bits a handle cannot hold a 64-bit pointer, so code must not cast between the two.
  static_assert(sizeof(HWND) == 4);
  EXPECT_EQ(GetParent(child), parent);
  EXPECT_EQ(GetDlgCtrlID(child), 4103);
  EXPECT_EQ(GetDlgItem(parent, 4103), child);
  EXPECT_TRUE(IsChild(parent, child));
  RECT r;
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, 110);
  EXPECT_EQ(r.top, 70);
  EXPECT_EQ(r.right, 210);
  GetClientRect(child, &r);
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(r.bottom, 50);
  // On screen the point is (110 + 5, 70 + 5) = (115, 75). Taking off the parent's origin (100, 50)
  // then gives (15, 25).
  POINT pt{5, 5};
  ClientToScreen(child, &pt);
  EXPECT_EQ(pt.x, 115);
  EXPECT_EQ(pt.y, 75);
  ScreenToClient(parent, &pt);
  EXPECT_EQ(pt.x, 15);
  EXPECT_EQ(pt.y, 25);
  // Destroying the parent takes the child with it.
  DestroyWindow(parent);
  EXPECT_FALSE(IsWindow(child));
}

TEST(CreateWindow, OwnedPopupsEndBeforeTheirOwner) {
  std::vector<std::string> order;
  Handler owner = [&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_DESTROY) order.push_back("owner");
    return DefWindowProcA(hwnd, msg, w, l);
  };
  Handler popup = [&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_DESTROY) order.push_back("popup");
    return DefWindowProcA(hwnd, msg, w, l);
  };
  HWND o = MakeWindow(&owner);
  HWND p = MakeWindow(&popup, "", WS_POPUP, o);
  EXPECT_EQ(GetWindow(p, GW_OWNER), o);
  // For an owned popup GetParent gives the owner, although the popup is not a child window.
  EXPECT_EQ(GetParent(p), o);
  DestroyWindow(o);
  EXPECT_FALSE(IsWindow(p));
  EXPECT_EQ(order, (std::vector<std::string>{"popup", "owner"}));
}

TEST(WindowText, SetAndGetWithTruncation) {
  Handler h;
  HWND hwnd = MakeWindow(&h, "abc");
  char buffer[8];
  EXPECT_EQ(GetWindowTextA(hwnd, buffer, sizeof(buffer)), 3);
  EXPECT_STREQ(buffer, "abc");
  SetWindowTextA(hwnd, "0123456789");
  EXPECT_EQ(GetWindowTextLengthA(hwnd), 10);
  // Eight bytes hold seven characters and the terminator. The return value counts the characters
  // copied, not the full length of 10.
  EXPECT_EQ(GetWindowTextA(hwnd, buffer, sizeof(buffer)), 7);
  EXPECT_STREQ(buffer, "0123456");
  DestroyWindow(hwnd);
}

TEST(FindWindow, FindsATopLevelWindowByItsGbkTitle) {
  // "平台播放器" in GBK.
  const char title[] = "\xC6\xBD\xCC\xA8\xB2\xA5\xB7\xC5\xC6\xF7";
  Handler h;
  // This title is the beginning of the other one, so a search that compared only a prefix could
  // find the wrong window.
  HWND other = MakeWindow(&h, "\xC6\xBD\xCC\xA8");
  HWND main = MakeWindow(&h, title);
  EXPECT_EQ(FindWindowA(nullptr, title), main);
  EXPECT_EQ(FindWindowA("TestWnd", title), main);
  EXPECT_EQ(FindWindowA("OtherClass", title), 0u);
  DWORD pid = 0;
  EXPECT_EQ(GetWindowThreadProcessId(main, &pid), GetCurrentThreadId());
  EXPECT_EQ(pid, static_cast<DWORD>(getpid()));
  DestroyWindow(main);
  EXPECT_EQ(FindWindowA(nullptr, title), 0u);
  DestroyWindow(other);
}

TEST(WindowState, ShowHideEnableAndVisibilityThroughParents) {
  std::vector<WPARAM> shows;
  Handler h = [&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_SHOWWINDOW) shows.push_back(w);
    return DefWindowProcA(hwnd, msg, w, l);
  };
  HWND parent = MakeWindow(&h, "", WS_POPUP);
  HWND child = MakeWindow(&h, "", WS_CHILD | WS_VISIBLE, parent);
  // The child has WS_VISIBLE itself, but counts as visible only when its parent is shown too.
  EXPECT_FALSE(IsWindowVisible(child));
  // ShowWindow returns whether the window was visible before the call, not whether it worked:
  // false here, true when hiding.
  EXPECT_FALSE(ShowWindow(parent, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_TRUE(ShowWindow(parent, SW_HIDE));
  // Parent and child share this handler, so exactly two entries also show that the child got no
  // WM_SHOWWINDOW when its parent changed.
  EXPECT_EQ(shows, (std::vector<WPARAM>{TRUE, FALSE}));
  EXPECT_TRUE(IsWindowEnabled(child));
  // The result tells whether the window was disabled before: false on this call, true on the one
  // that enables it again.
  EXPECT_FALSE(EnableWindow(child, FALSE));
  EXPECT_FALSE(IsWindowEnabled(child));
  EXPECT_TRUE(EnableWindow(child, TRUE));
  DestroyWindow(parent);
}

TEST(WindowState, MoveSendsSizeAndMove) {
  std::vector<UINT> seen;
  LPARAM size = 0;
  Handler h = [&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_SIZE) size = l;
    if (msg == WM_SIZE || msg == WM_MOVE) seen.push_back(msg);
    return DefWindowProcA(hwnd, msg, w, l);
  };
  HWND hwnd = MakeWindow(&h);
  // Drops whatever creation sent, so that only the move is counted.
  seen.clear();
  MoveWindow(hwnd, 10, 10, 300, 200, TRUE);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_SIZE, WM_MOVE}));
  // WM_SIZE packs the client width into the low word and the height into the high word; this
  // borderless popup has a client area as large as the window.
  EXPECT_EQ(GET_X_LPARAM(size), 300);
  EXPECT_EQ(GET_Y_LPARAM(size), 200);
  seen.clear();
  // The same rectangle again changes nothing, so neither message is sent.
  MoveWindow(hwnd, 10, 10, 300, 200, TRUE);
  EXPECT_TRUE(seen.empty());
  DestroyWindow(hwnd);
}

TEST(ZOrder, WalkAndRestackSiblings) {
  Handler h;
  HWND parent = MakeWindow(&h);
  HWND a = MakeWindow(&h, "a", WS_CHILD | WS_VISIBLE, parent, {0, 0, 50, 50});
  HWND b = MakeWindow(&h, "b", WS_CHILD | WS_VISIBLE, parent, {0, 0, 50, 50});
  HWND c = MakeWindow(&h, "c", WS_CHILD | WS_VISIBLE, parent, {0, 0, 50, 50});
  // A new window goes on top.
  EXPECT_EQ(GetWindow(parent, GW_CHILD), c);
  EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), 0u);
  EXPECT_EQ(GetWindow(a, GW_HWNDPREV), b);
  // The two flags make the call ignore the zero position and size, so only the order changes: c,
  // b, a becomes a, c, b, and HWND_BOTTOM then restores c, b, a.
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(parent, GW_CHILD), a);
  SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(c, GW_HWNDLAST), a);
  // WindowFromPoint passes over hidden windows, so the parent must be shown first. All three
  // children cover (10, 10), and the topmost one is found.
  ShowWindow(parent, SW_SHOW);
  EXPECT_EQ(WindowFromPoint(POINT{10, 10}), c);
  std::vector<HWND> enumerated;
  EnumChildWindows(
      parent,
      [](HWND hwnd, LPARAM p) -> BOOL {
        // The callback captures nothing and gets the vector through the LPARAM. Returning TRUE
        // keeps the enumeration going.
        reinterpret_cast<std::vector<HWND>*>(p)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&enumerated));
  EXPECT_EQ(enumerated, (std::vector<HWND>{c, b, a}));
  DestroyWindow(parent);
}

TEST(SetParent, MovesAChildUnderAnotherParent) {
  Handler h;
  HWND p1 = MakeWindow(&h);
  HWND p2 = MakeWindow(&h, "", WS_POPUP, 0, {200, 200, 300, 300});
  HWND child = MakeWindow(&h, "", WS_CHILD, p1, {5, 5, 10, 10});
  // SetParent returns the previous parent. The child keeps its offset of 5, now counted from p2's
  // left edge at 200, hence 205 below.
  EXPECT_EQ(SetParent(child, p2), p1);
  EXPECT_EQ(GetParent(child), p2);
  EXPECT_EQ(GetWindow(p1, GW_CHILD), 0u);
  RECT r;
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, 205);
  EXPECT_EQ(SetParent(p2, child), 0u);  // a window cannot go under its own child
  DestroyWindow(p1);
  DestroyWindow(p2);
  // The child now belongs to p2 and is destroyed with it.
  EXPECT_FALSE(IsWindow(child));
}

TEST(DestroyWindow, OnlyTheOwningThreadMayDestroy) {
  Handler h;
  HWND hwnd = MakeWindow(&h);
  BOOL result = TRUE;
  // The join makes the result ready to read. It starts as TRUE, so the FALSE must come from the
  // refused call.
  std::thread([&] { result = DestroyWindow(hwnd); }).join();
  EXPECT_FALSE(result);
  EXPECT_TRUE(IsWindow(hwnd));
  DestroyWindow(hwnd);
}

TEST(WindowLong, SubclassingReplacesTheProcedure) {
  // Static, because the replacement procedure is a plain function pointer and its lambda cannot
  // capture locals.
  static WNDPROC original = nullptr;
  static int subclassCalls;
  subclassCalls = 0;
  Handler h;
  HWND hwnd = MakeWindow(&h);
  // The call returns the procedure it replaces. It has to be kept, since the new one forwards each
  // message to it and the window's Handler would otherwise be cut off.
  original = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
      hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_USER) ++subclassCalls;
        return CallWindowProcA(original, w, m, wp, lp);
      })));
  SendMessageA(hwnd, WM_USER, 0, 0);
  EXPECT_EQ(subclassCalls, 1);
  // The call returns the value it replaces, 0 for a slot not written before, so 0 is no sign of
  // failure here.
  EXPECT_EQ(SetWindowLongPtrA(hwnd, 8, 1234), 0);
  EXPECT_EQ(GetWindowLongPtrA(hwnd, 8), 1234);
  DestroyWindow(hwnd);
}

TEST(Paint, InvalidWindowsGetPaintWhenTheQueueIsEmpty) {
  std::vector<UINT> seen;
  Handler h = [&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_PAINT || msg == WM_USER) seen.push_back(msg);
    return DefWindowProcA(hwnd, msg, w, l);
  };
  HWND hwnd = MakeWindow(&h, "", WS_POPUP | WS_VISIBLE);
  // A window created visible may already have a paint waiting. Pumping and clearing first leaves
  // only what the test causes.
  Pump();
  seen.clear();
  // The window is invalidated before the message is posted, yet WM_USER comes first, because
  // WM_PAINT waits until no posted message is left. DefWindowProcA then validates the window; if
  // it stayed invalid, Pump would keep getting WM_PAINT and not return.
  InvalidateRect(hwnd, nullptr, TRUE);
  PostMessageA(hwnd, WM_USER, 0, 0);
  Pump();
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER, WM_PAINT}));
  DestroyWindow(hwnd);
}

}  // namespace
