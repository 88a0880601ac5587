// The edit as a person uses it: caret keys, selection with Shift and the
// mouse, copy, cut and paste, and texts longer than the box.

#include <string>

#include "CSkinCtrl.h"
#include "Screenshots.h"
#include "SkinFixture.h"
#include "codepage/codepage.h"
#include "winapi/Input.h"

namespace {

// The edit holds GBK bytes, while the literals here are compared as UTF-8.
std::string U(const std::string& gbk) { return codepage::GbkToUtf8(gbk); }

// Runs one long session in a single edit: each step starts from the text, caret, selection and
// clipboard that the previous one left, so the order of the rows matters.
TEST_F(SkinFixture, CaretKeysSelectionAndTheClipboardEditTheText) {
  CSkinTestDriver driver(hwnd_);
  ASSERT_TRUE(driver.Type("EditName", "192.168.1.10"));
  EXPECT_EQ(driver.Text("EditName"), "192.168.1.10");
  struct Step {
    const char* what;
    int modifier;  // 0: none
    int vk;        // 0: type `text`
    const char* text;
    const char* expected;
  };
  const Step steps[] = {
      {"home, three right, type", 0, VK_HOME, nullptr, "192.168.1.10"},
      {"", 0, VK_RIGHT, nullptr, "192.168.1.10"},
      {"", 0, VK_RIGHT, nullptr, "192.168.1.10"},
      {"", 0, VK_RIGHT, nullptr, "192.168.1.10"},
      {"insert in the middle", 0, 0, "x", "192x.168.1.10"},
      {"select to the end", VK_SHIFT, VK_END, nullptr, "192x.168.1.10"},
      {"copy", VK_CONTROL, 'C', nullptr, "192x.168.1.10"},
      {"delete the selection", 0, VK_DELETE, nullptr, "192x"},
      {"paste", VK_CONTROL, 'V', nullptr, "192x.168.1.10"},
      {"left over the x", 0, VK_HOME, nullptr, "192x.168.1.10"},
      {"", 0, VK_RIGHT, nullptr, "192x.168.1.10"},
      {"", 0, VK_RIGHT, nullptr, "192x.168.1.10"},
      {"", 0, VK_RIGHT, nullptr, "192x.168.1.10"},
      {"delete forward", 0, VK_DELETE, nullptr, "192.168.1.10"},
      {"select one back", VK_SHIFT, VK_LEFT, nullptr, "192.168.1.10"},
      {"cut", VK_CONTROL, 'X', nullptr, "19.168.1.10"},
      {"select all", VK_CONTROL, 'A', nullptr, "19.168.1.10"},
      {"typing replaces the selection", 0, 0, "7", "7"},
  };
  for (const Step& s : steps) {
    if (s.vk == 0) {
      // Typing keeps the caret: type through the window's keys, not a click.
      for (char c : std::string(s.text)) {
        // A letter's key code is its capital, so 'x' becomes 'X', while a digit's code is the
        // digit itself. The character to insert travels separately as the string.
        PostKeyInput(hwnd_, WM_KEYDOWN, c >= '0' && c <= '9' ? c : c - 'a' + 'A', std::string(1, c).c_str());
        PostKeyInput(hwnd_, WM_KEYUP, c >= '0' && c <= '9' ? c : c - 'a' + 'A', nullptr);
      }
      CSkinTestDriver::Pump();
    } else if (s.modifier != 0) {
      driver.Chord(s.modifier, s.vk);
    } else {
      driver.Key(s.vk);
    }
    // Checked after each step, caret moves included, which must leave the text alone. Whether the
    // caret went to the right place shows in the next edit.
    EXPECT_EQ(driver.Text("EditName"), s.expected) << s.what;
  }
}

TEST_F(SkinFixture, DoubleByteCharactersAreEditedWhole) {
  CSkinTestDriver driver(hwnd_);
  ASSERT_TRUE(driver.Type("EditName", codepage::Utf8ToGbk("D:/录像")));
  EXPECT_EQ(U(driver.Text("EditName")), "D:/录像");
  driver.Key(VK_LEFT);
  // Two presses pass two characters of two bytes each. Moving by bytes would stop after 录, and
  // Backspace would then not remove the slash.
  driver.Key(VK_LEFT);
  driver.Key(VK_BACK);  // the slash before 录
  EXPECT_EQ(U(driver.Text("EditName")), "D:录像");
  driver.Chord(VK_SHIFT, VK_RIGHT);
  // The cut takes the one character selected by Shift+Right and leaves it on the clipboard for
  // both pastes below.
  driver.Chord(VK_CONTROL, 'X');
  EXPECT_EQ(U(driver.Text("EditName")), "D:像");
  driver.Key(VK_END);
  driver.Chord(VK_CONTROL, 'V');
  EXPECT_EQ(U(driver.Text("EditName")), "D:像录");
  // The limit counts bytes and never splits a character.
  SkinEdit_SetLimitText(Ctrl("EditName"), 7);
  driver.Chord(VK_CONTROL, 'V');  // 6 bytes + 2 would be 8
  // The paste is refused as a whole; no half character is added to fill the seventh byte.
  EXPECT_EQ(U(driver.Text("EditName")), "D:像录");
}

TEST_F(SkinFixture, AClickPlacesTheCaretAndADragSelects) {
  CSkinTestDriver driver(hwnd_);
  ASSERT_TRUE(driver.Type("EditName", "abcdefgh"));
  CSkinCtrl* edit = Ctrl("EditName");
  // Half the height of the box, so that the clicks and the drag stay inside it.
  int y = (edit->rect.top + edit->rect.bottom) / 2;
  // The text starts 4 pixels in; a click at its left end puts the caret first.
  PostMessageA(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(edit->rect.left + 5, y));
  PostMessageA(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(edit->rect.left + 5, y));
  CSkinTestDriver::Pump();
  PostKeyInput(hwnd_, WM_KEYDOWN, 'Z', "Z");
  CSkinTestDriver::Pump();
  // The typed letter reveals the caret: had the click left it at the end, the text would be
  // "abcdefghZ".
  EXPECT_EQ(driver.Text("EditName"), "Zabcdefgh");
  // A drag from the left end far to the right selects everything.
  PostMessageA(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(edit->rect.left + 5, y));
  PostMessageA(hwnd_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(edit->rect.right - 2, y));
  PostMessageA(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(edit->rect.right - 2, y));
  CSkinTestDriver::Pump();
  // Delete empties the box only if the drag selected all of the text; a shorter selection would
  // leave letters behind.
  driver.Key(VK_DELETE);
  EXPECT_EQ(driver.Text("EditName"), "");
}

TEST_F(SkinFixture, ALongTextScrollsToKeepTheCaretInView) {
  CSkinTestDriver driver(hwnd_);
  CSkinCtrl* edit = Ctrl("EditName");
  // Raised before typing so that the whole path fits.
  SkinEdit_SetLimitText(edit, 200);
  std::string path = "D:/video/录像/2024-05-01/front-door-camera-01/12-30-00.mp4";
  ASSERT_TRUE(driver.Type("EditName", codepage::Utf8ToGbk(path)));
  EXPECT_EQ(U(driver.Text("EditName")), path);
  // Typing leaves the caret at the end, and a text wider than the box has to scroll to show it.
  EXPECT_GT(edit->textScroll, 0) << "the end of the text is in view";
  ASSERT_TRUE(driver.SavePng(ArtifactPath("edit_scrolled_end.png")));
  driver.Key(VK_HOME);
  // With the caret at the start, the text must be back at its left edge.
  EXPECT_EQ(edit->textScroll, 0);
  driver.Chord(VK_SHIFT, VK_END);
  ASSERT_TRUE(driver.SavePng(ArtifactPath("edit_selected.png")));
  // Extending the selection moves the caret too, so the view follows it to the end again.
  EXPECT_GT(edit->textScroll, 0);
}

}  // namespace
