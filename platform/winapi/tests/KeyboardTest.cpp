// Keys to characters: presses translated by the display under the user's
// layout, presses injected by programs (US layout), Ctrl commands and the
// text of an input method.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWindow.h"
#include "codepage/codepage.h"
#include "winapi/Input.h"

namespace {

struct KeyLog {
  std::string chars;  // the WM_CHAR bytes, GBK
  std::vector<WPARAM> imeChars;
  std::vector<std::pair<UINT, int>> keys;
  std::vector<bool> ctrlAtKey;
  Handler handler = [this](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_CHAR) chars += static_cast<char>(w);
    if (msg == WM_IME_CHAR) imeChars.push_back(w);
    if (msg == WM_KEYDOWN || msg == WM_KEYUP) {
      keys.emplace_back(msg, static_cast<int>(w));
      ctrlAtKey.push_back(GetKeyState(VK_CONTROL) < 0);
    }
    return DefWindowProcA(hwnd, msg, w, l);
  };
};

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hwnd_ = MakeWindow(&log_.handler, "keys", WS_POPUP | WS_VISIBLE);
    SetFocus(hwnd_);
  }
  void TearDown() override {
    SetFocus(0);
    DestroyWindow(hwnd_);
  }
  void Press(int vk, const char* text = nullptr) {
    InjectKeyInput(WM_KEYDOWN, vk, text);
    InjectKeyInput(WM_KEYUP, vk);
  }
  void WithShift(int vk) {
    InjectKeyInput(WM_KEYDOWN, VK_SHIFT);
    Press(vk);
    InjectKeyInput(WM_KEYUP, VK_SHIFT);
  }
  KeyLog log_;
  HWND hwnd_ = 0;
};

TEST_F(KeyboardTest, InjectedKeysMakeTheUsLayoutsCharacters) {
  // An address, a path with a drive and a time, key by key.
  for (char c : std::string("192.168.1.10")) Press(c == '.' ? VK_OEM_PERIOD : c);
  Pump();
  EXPECT_EQ(log_.chars, "192.168.1.10");
  struct Case {
    int vk;
    bool shift;
    char expected;
  };
  const Case cases[] = {{VK_OEM_1, true, ':'}, {VK_OEM_1, false, ';'}, {VK_OEM_2, false, '/'},
                        {VK_OEM_5, false, '\\'}, {'2', true, '@'},      {VK_OEM_MINUS, true, '_'},
                        {'Q', false, 'q'},       {'Q', true, 'Q'},      {VK_SPACE, false, ' '},
                        {VK_NUMPAD0 + 7, false, '7'}};
  for (const Case& c : cases) {
    log_.chars.clear();
    if (c.shift) WithShift(c.vk); else Press(c.vk);
    Pump();
    EXPECT_EQ(log_.chars, std::string(1, c.expected)) << "vk " << c.vk << " shift " << c.shift;
  }
  // Keys that make no character.
  log_.chars.clear();
  for (int vk : {VK_LEFT, VK_DELETE, VK_F5, VK_HOME}) Press(vk);
  Pump();
  EXPECT_EQ(log_.chars, "");
}

TEST_F(KeyboardTest, TheDisplaysTextTravelsWithItsKeyAsGbkBytes) {
  Press('D', "D");
  Press(VK_OEM_1, ":");
  Press(VK_OEM_2, "/");
  Press(VK_PACKET, "录");
  Press(VK_PACKET, "像");
  Pump();
  EXPECT_EQ(log_.chars, codepage::Utf8ToGbk("D:/录像"));
  // A layout's own letter: the key of Q gives what the layout puts there.
  log_.chars.clear();
  Press('Q', "a");
  Pump();
  EXPECT_EQ(log_.chars, "a");
}

TEST_F(KeyboardTest, ACtrlChordIsAKeyWithTheCtrlStateAndNoCharacter) {
  InjectKeyInput(WM_KEYDOWN, VK_CONTROL);
  Press('C');
  Press(VK_TAB);
  InjectKeyInput(WM_KEYUP, VK_CONTROL);
  Press(VK_TAB);
  Pump();
  EXPECT_EQ(log_.chars, "\t");  // only the plain Tab
  std::vector<std::pair<UINT, int>> expected{{WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, 'C'},   {WM_KEYUP, 'C'},
                                             {WM_KEYDOWN, VK_TAB},     {WM_KEYUP, VK_TAB},  {WM_KEYUP, VK_CONTROL},
                                             {WM_KEYDOWN, VK_TAB},     {WM_KEYUP, VK_TAB}};
  EXPECT_EQ(log_.keys, expected);
  std::vector<bool> ctrl{true, true, true, true, true, false, false, false};
  EXPECT_EQ(log_.ctrlAtKey, ctrl);
}

TEST_F(KeyboardTest, APressThatWasNeverTranslatedKeepsItsTextToItself) {
  InjectKeyInput(WM_KEYDOWN, 'A', "a");
  MSG m;
  while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&m);  // no TranslateMessage
  Press('A', "A");
  Pump();
  EXPECT_EQ(log_.chars, "A");
}

TEST_F(KeyboardTest, InputMethodTextComesAsImeCharactersAndThenTheirBytes) {
  InjectImeText("录像a");
  Pump();
  std::string gbk = codepage::Utf8ToGbk("录像");
  auto pair = [&](size_t i) {
    return (WPARAM(static_cast<unsigned char>(gbk[i])) << 8) | static_cast<unsigned char>(gbk[i + 1]);
  };
  EXPECT_EQ(log_.imeChars, (std::vector<WPARAM>{pair(0), pair(2), 'a'}));
  // DefWindowProc hands the window the bytes, lead byte first.
  EXPECT_EQ(log_.chars, gbk + "a");
}

}  // namespace
