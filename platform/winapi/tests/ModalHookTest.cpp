// Modal runs and keyboard hooks.
#include <gtest/gtest.h>

#include <vector>

#include "TestWindow.h"
#include "winapi/Input.h"

namespace {

// Checks modal runs by queueing a message for the dialog before RunModalLoop starts, so that the
// handler ends the run from within, and compares the code that comes back. The keyboard tests
// inject keys, pump them through hooks and the focused window, and compare a log or the key state.
// Everything runs on the test's own thread, where focus, hooks, held keys and a pending quit would
// carry over into the next test, so the tests take them back before they end.
constexpr UINT kOpenInner = WM_USER + 10;
constexpr UINT kEndMe = WM_USER + 11;

TEST(ModalLoop, EndsWithTheCodeGivenToEndDialog) {
  Handler h = [](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    // The code travels in wParam: the 2 posted below becomes EndDialog's result and then
    // RunModalLoop's.
    if (msg == kEndMe) EndDialog(hwnd, static_cast<INT_PTR>(w));
    return DefWindowProcA(hwnd, msg, w, l);
  };
  Handler ownerHandler;
  HWND owner = MakeWindow(&ownerHandler);
  HWND dialog = MakeWindow(&h, "", WS_POPUP, owner);
  // It stays queued until the run begins to pump, so EndDialog is called during the run and not
  // before it.
  PostMessageA(dialog, kEndMe, 2, 0);
  EXPECT_EQ(RunModalLoop(dialog), 2);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_FALSE(IsWindowVisible(dialog));
  DestroyWindow(owner);
}

TEST(ModalLoop, OwnerIsDisabledWhileTheRunLasts) {
  // Starts TRUE so that a FALSE afterwards proves the handler ran and read the owner's state.
  BOOL ownerEnabledInside = TRUE;
  // Filled in after the handler is built; the handler holds a reference, so it sees the real owner
  // when it runs.
  HWND owner = 0;
  Handler h = [&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == kEndMe) {
      // Read before EndDialog, because the owner is enabled again once the run is over.
      ownerEnabledInside = IsWindowEnabled(owner);
      EndDialog(hwnd, 1);
    }
    return DefWindowProcA(hwnd, msg, w, l);
  };
  Handler ownerHandler;
  owner = MakeWindow(&ownerHandler);
  HWND dialog = MakeWindow(&h, "", WS_POPUP, owner);
  PostMessageA(dialog, kEndMe, 0, 0);
  EXPECT_EQ(RunModalLoop(dialog), 1);
  EXPECT_FALSE(ownerEnabledInside);
  DestroyWindow(owner);
}

// A modal run opened from a message handler of another modal window: the
// inner one ends first with its code, then the outer one with its own.
TEST(ModalLoop, NestedRunsEndInnermostFirst) {
  std::vector<INT_PTR> codes;
  Handler innerHandler = [&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == kEndMe) EndDialog(hwnd, 7);
    return DefWindowProcA(hwnd, msg, w, l);
  };
  Handler outerHandler = [&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == kOpenInner) {
      HWND inner = MakeWindow(&innerHandler, "", WS_POPUP, hwnd);
      PostMessageA(inner, kEndMe, 0, 0);
      // The outer run is still on the stack here, waiting for this handler to return. The 7 is
      // therefore recorded first, and the 9 only when the outer RunModalLoop returns.
      codes.push_back(RunModalLoop(inner));
      DestroyWindow(inner);
      EndDialog(hwnd, 9);
      return 0;
    }
    return DefWindowProcA(hwnd, msg, w, l);
  };
  HWND outer = MakeWindow(&outerHandler);
  PostMessageA(outer, kOpenInner, 0, 0);
  codes.push_back(RunModalLoop(outer));
  EXPECT_EQ(codes, (std::vector<INT_PTR>{7, 9}));
  DestroyWindow(outer);
}

TEST(ModalLoop, QuitEndsTheRunAndReachesTheOuterLoop) {
  Handler h;
  HWND dialog = MakeWindow(&h);
  PostQuitMessage(5);
  // No EndDialog was called, so the run reports -1. The quit must not be swallowed: the
  // GetMessageA below still has to return FALSE with the 5 in wParam.
  EXPECT_EQ(RunModalLoop(dialog), -1);
  MSG m;
  EXPECT_FALSE(GetMessageA(&m, 0, 0, 0));
  EXPECT_EQ(m.wParam, 5u);
  DestroyWindow(dialog);
}

TEST(ModalLoop, DestroyingTheWindowEndsTheRunWithItsCode) {
  Handler h = [](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == kEndMe) {
      // The code is set before the window goes, and the run must still return 3 although its
      // window no longer exists.
      EndDialog(hwnd, 3);
      DestroyWindow(hwnd);
    }
    return DefWindowProcA(hwnd, msg, w, l);
  };
  HWND dialog = MakeWindow(&h);
  PostMessageA(dialog, kEndMe, 0, 0);
  EXPECT_EQ(RunModalLoop(dialog), 3);
  EXPECT_FALSE(IsWindow(dialog));
}

// A hook procedure is a plain function pointer and can capture nothing, so the log and the hook
// handles live in statics. These outlast a test, which is why the log is cleared before use.
struct HookLog {
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  static HHOOK& First() {
    static HHOOK h = 0;
    return h;
  }
  static HHOOK& Second() {
    static HHOOK h = 0;
    return h;
  }
};

TEST(KeyboardHook, SeesKeysBeforeTheWindowAndMayEatThem) {
  HookLog::Lines().clear();
  Handler h = [](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_KEYDOWN) HookLog::Lines().push_back("window " + std::to_string(w));
    if (msg == WM_CHAR) HookLog::Lines().push_back(std::string("char ") + static_cast<char>(w));
    return DefWindowProcA(hwnd, msg, w, l);
  };
  HWND hwnd = MakeWindow(&h, "", WS_POPUP | WS_VISIBLE);
  SetFocus(hwnd);
  // Installed first, so called second.
  HookLog::First() = SetWindowsHookExA(
      WH_KEYBOARD,
      [](int code, WPARAM vk, LPARAM l) -> LRESULT {
        HookLog::Lines().push_back("hook1 " + std::to_string(vk));
        // Returning 1 without calling the next hook eats the key: the window gets neither
        // WM_KEYDOWN nor the WM_CHAR made from it.
        if (vk == VK_ESCAPE) return 1;
        return CallNextHookEx(HookLog::First(), code, vk, l);
      },
      0, GetCurrentThreadId());
  HookLog::Second() = SetWindowsHookExA(
      WH_KEYBOARD,
      [](int code, WPARAM vk, LPARAM l) -> LRESULT {
        HookLog::Lines().push_back("hook2 " + std::to_string(vk));
        // Passes on what the rest of the chain returned, so the 1 from the first hook still eats
        // the key.
        return CallNextHookEx(HookLog::Second(), code, vk, l);
      },
      0, GetCurrentThreadId());
  ASSERT_NE(HookLog::First(), 0u);
  InjectKeyInput(WM_KEYDOWN, 'A');
  InjectKeyInput(WM_KEYUP, 'A');
  InjectKeyInput(WM_KEYDOWN, VK_ESCAPE);
  Pump();
  // 'A' is 65 and Escape is 27. Pressing A passes both hooks, then the window; its release passes
  // the hooks too, but the handler does not log WM_KEYUP. Escape stops at hook1.
  EXPECT_EQ(HookLog::Lines(), (std::vector<std::string>{"hook2 65", "hook1 65", "window 65", "char a", "hook2 65",
                                                        "hook1 65", "hook2 27", "hook1 27"}));
  EXPECT_TRUE(UnhookWindowsHookEx(HookLog::First()));
  EXPECT_TRUE(UnhookWindowsHookEx(HookLog::Second()));
  HookLog::Lines().clear();
  // Releases the Escape pressed above, so that the next key down is a fresh press.
  InjectKeyInput(WM_KEYUP, VK_ESCAPE);
  InjectKeyInput(WM_KEYDOWN, VK_ESCAPE);
  Pump();
  EXPECT_EQ(HookLog::Lines(), (std::vector<std::string>{"window 27", "char \x1B"}));
  InjectKeyInput(WM_KEYUP, VK_ESCAPE);
  Pump();
  SetFocus(0);
  DestroyWindow(hwnd);
}

// The keyboard at once for GetAsyncKeyState; for GetKeyState as of the key
// this thread took last, whatever keys it took before the test.
TEST(KeyState, FollowsInjectedKeys) {
  Handler handler;
  HWND hwnd = MakeWindow(&handler, "keys", WS_POPUP | WS_VISIBLE);
  SetFocus(hwnd);
  struct Step {
    UINT msg;
    bool down;
  };
  // Down comes before up, which leaves Control released for later tests.
  for (const Step& step : {Step{WM_KEYDOWN, true}, Step{WM_KEYUP, false}}) {
    SCOPED_TRACE(step.down ? "down" : "up");
    InjectKeyInput(step.msg, VK_CONTROL);
    // The top bit marks a key that is down, which makes the signed result negative. It is checked
    // before Pump, as this state does not wait for the message to be taken.
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL) < 0, step.down);
    Pump();
    EXPECT_EQ(GetKeyState(VK_CONTROL) < 0, step.down);
  }
  SetFocus(0);
  DestroyWindow(hwnd);
}

}  // namespace
