// Chinese typed through a real X input method: pinyin (uim-xim on the
// test's own Xvfb) typed with xdotool into a window of the layer. A
// composition committed arrives as WM_IME_CHAR, one message a character,
// and through DefWindowProc as the character's GBK bytes; a composition
// thrown away with Escape leaves nothing, and the keys the method took
// (letters, Return, Escape, its switch) never reach the window as keys.
// With the method switched off, or its server gone, keys type as they
// always do.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "winapi/windows.h"

#include "InputMethodServer.h"
#include "TestSandbox.h"
#include "XdoTool.h"

// Xlib's macros (None, Bool, Status) come after everything they could clash with.
#include "XServer.h"

namespace {

struct Typed {
  std::string chars;          // WM_CHAR bytes, GBK
  std::vector<WPARAM> ime;    // WM_IME_CHAR words
  std::vector<WPARAM> downs;  // WM_KEYDOWN keys
} g_typed;

LRESULT TypedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CHAR) g_typed.chars += static_cast<char>(wParam);
  if (msg == WM_IME_CHAR) g_typed.ime.push_back(wParam);
  if (msg == WM_KEYDOWN) g_typed.downs.push_back(wParam);
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Serves the thread's windows until `done` holds or `ms` of elapsed time pass.
bool PumpUntil(int ms, bool (*done)()) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    MSG m;
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    usleep(5000);
  }
}

// The WM_IME_CHAR word of a character: its GBK bytes, lead byte high.
WPARAM ImeWord(const std::string& utf8) {
  const std::string gbk = codepage::Utf8ToGbk(utf8);
  WPARAM word = 0;
  for (char c : gbk) word = (word << 8) | static_cast<unsigned char>(c);
  return word;
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    out += digits[(static_cast<unsigned char>(c) >> 4) & 0xF];
    out += digits[static_cast<unsigned char>(c) & 0xF];
    out += ' ';
  }
  return out;
}

}  // namespace

// A window of the layer on a fresh X server with the input method on it,
// the pointer over the window (without a window manager the keys go to the
// window under the pointer).
class X11InputMethodTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Installed() || !XdotoolInstalled() || !InputMethodServer::Installed()) {
      GTEST_SKIP() << "Xvfb, xdotool or uim-xim with pinyin is not installed";
    }
    g_typed = Typed{};
    ASSERT_TRUE(server_.Start());
    ASSERT_TRUE(method_.Start(server_.Name())) << "the input method did not come up: " << method_.Output();
    // The layer connects to the display with the window's first paint, and
    // opens the input method XMODIFIERS names then.
    display_.emplace(server_.Name());
    modifiers_.emplace();
    WNDCLASSA wc{};
    wc.lpfnWndProc = TypedProc;
    wc.lpszClassName = "X11InputMethodTest";
    RegisterClassA(&wc);
    top_ = CreateWindowExA(0, "X11InputMethodTest", "pinyin test", WS_POPUP | WS_VISIBLE, 60, 50, 300, 120, 0, 0,
                           0, nullptr);
    SetFocus(top_);
    s_dpy = XOpenDisplay(server_.Name().c_str());
    ASSERT_NE(s_dpy, nullptr);
    ASSERT_TRUE(PumpUntil(20000, [] { return FindMapped(s_dpy, "pinyin test") != 0; }));
    ASSERT_TRUE(Xdotool(xdo::MoveTo(150, 100)));
  }
  void TearDown() override {
    if (top_ != 0) {
      DestroyWindow(top_);
      // The layer lets the window and its context go before the servers end.
      if (s_dpy != nullptr) PumpUntil(20000, [] { return FindMapped(s_dpy, "pinyin test") == 0; });
    }
    if (s_dpy != nullptr) XCloseDisplay(s_dpy);
    s_dpy = nullptr;
  }
  // Runs the keys and waits until the window has `utf8` (as GBK) in all.
  bool TypeAndWait(const std::vector<XdoArgs>& keys, const std::string& utf8, const std::string& what) {
    s_expected = codepage::Utf8ToGbk(utf8);
    for (const XdoArgs& k : keys) {
      if (!Xdotool(k)) {
        ADD_FAILURE() << what << ": xdotool failed";
        return false;
      }
    }
    const bool arrived = PumpUntil(20000, [] { return g_typed.chars.size() >= s_expected.size(); });
    EXPECT_TRUE(arrived) << what << ": waited 20 s for " << Hex(s_expected) << "and got " << Hex(g_typed.chars)
                         << "\n" << method_.Output();
    return arrived;
  }

  static inline Display* s_dpy = nullptr;
  static inline std::string s_expected;
  XServer server_;
  TempFolder folder_{"kavrel-im"};
  InputMethodServer method_{folder_.Path() / "im"};
  std::optional<DisplayNamed> display_;
  std::optional<InputMethodNamed> modifiers_;
  HWND top_ = 0;
};

TEST_F(X11InputMethodTest, PinyinTypedArrivesAsChineseAndACancelledCompositionAsNothing) {
  const std::string toggle = InputMethodServer::kToggleKey;
  // xdotool types every word after "type": a step's keys are runs of it.
  struct Step {
    const char* what;
    std::vector<XdoArgs> keys;
    std::string text;                   // UTF-8 the window gets from the step
    std::vector<std::string> composed;  // the characters of it that the method committed
  };
  const std::vector<Step> steps{
      {"letters with the method off", {xdo::Type("ab", 20)}, "ab", {}},
      {"a syllable committed with Return", {xdo::Key({toggle}), xdo::Type("zhong", 20), xdo::Key({"Return"})}, "中",
       {"中"}},
      // Had Escape committed the first syllable, 中 would come before 国.
      {"a syllable cancelled with Escape, then one committed by its candidate's digit",
       {xdo::Type("zhong", 20), xdo::Key({"Escape"}), xdo::Type("guo", 20), xdo::Key({"1"})}, "国", {"国"}},
      {"letters with the method switched off again", {xdo::Key({toggle}), xdo::Type("xy", 20)}, "xy", {}},
  };
  std::string text;
  std::vector<WPARAM> ime;
  for (const Step& step : steps) {
    text += step.text;
    for (const std::string& c : step.composed) ime.push_back(ImeWord(c));
    const bool arrived = TypeAndWait(step.keys, text, step.what);
    EXPECT_EQ(g_typed.chars, codepage::Utf8ToGbk(text)) << step.what << ": " << Hex(g_typed.chars);
    EXPECT_EQ(g_typed.ime, ime) << step.what;
    if (!arrived) break;
  }
  // The keys the method took stayed with it.
  for (WPARAM vk : {WPARAM(VK_RETURN), WPARAM(VK_ESCAPE), WPARAM(VK_SPACE), WPARAM('Z'), WPARAM('G')}) {
    EXPECT_EQ(std::count(g_typed.downs.begin(), g_typed.downs.end(), vk), 0) << "key " << vk;
  }
  EXPECT_EQ(std::count(g_typed.downs.begin(), g_typed.downs.end(), WPARAM('X')), 1);
}

// A method's server may end while the program runs (the user restarts it):
// the program lives on, its keys type without the method, and its windows
// still close.
TEST_F(X11InputMethodTest, WhenTheMethodsServerEndsKeysTypeWithoutIt) {
  ASSERT_TRUE(TypeAndWait({xdo::Key({InputMethodServer::kToggleKey}), xdo::Type("ni", 20), xdo::Key({"Return"})}, "你",
                          "a syllable committed"));
  method_.Stop();
  ASSERT_TRUE(TypeAndWait({xdo::Type("ni", 20)}, "你ni", "letters after the server ended"));
  EXPECT_EQ(g_typed.chars, codepage::Utf8ToGbk("你ni"));
  EXPECT_EQ(g_typed.ime, std::vector<WPARAM>{ImeWord("你")});
  DestroyWindow(top_);
  top_ = 0;
  EXPECT_TRUE(PumpUntil(20000, [] { return FindMapped(s_dpy, "pinyin test") == 0; }))
      << "the window stayed on the display";
}
