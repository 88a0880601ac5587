/*
 * Turns actions on named controls into queued mouse and key messages for the form's window. The
 * Post... methods that name a control find it through Control, take a point from its rectangle at
 * that moment and queue the messages; nothing is handled until Pump or the window's own loop runs.
 * A layout change caused by an earlier queued message is thus not seen. The readers such as Text
 * ask the control directly, so they show only what has been handled so far.
 */
#include "solvind32/CSkinTestDriver.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "../src/CSkinForm.h"
#include "../src/SkinMenuPopup.h"
#include "codepage/codepage.h"
#include "winapi/Canvas.h"
#include "winapi/Input.h"

CSkinCtrl* CSkinTestDriver::Control(const char* name) const {
  return SkinForm_FindControl(SkinForm_FromWindow(hwnd_), SKIN_FIND_CONTROL, name, true);
}

bool CSkinTestDriver::PostMouse(UINT message, POINT pt) const {
  // Moves are posted only while dragging, so they carry the held left button; a release carries
  // none.
  WPARAM keys = (message == WM_LBUTTONDOWN || message == WM_MOUSEMOVE) ? MK_LBUTTON : 0;
  return PostMessageA(hwnd_, message, keys, MAKELPARAM(pt.x, pt.y)) != 0;
}

bool CSkinTestDriver::Centre(const char* name, POINT* pt) const {
  CSkinCtrl* c = Control(name);
  if (c == nullptr || !c->Visible()) return false;
  *pt = POINT{(c->rect.left + c->rect.right) / 2, (c->rect.top + c->rect.bottom) / 2};
  return true;
}

bool CSkinTestDriver::PostPress(const char* name) {
  POINT pt{};
  return Centre(name, &pt) && PostMouse(WM_LBUTTONDOWN, pt);
}

bool CSkinTestDriver::PostRelease(const char* name) {
  POINT pt{};
  return Centre(name, &pt) && PostMouse(WM_LBUTTONUP, pt);
}

bool CSkinTestDriver::PostClick(const char* name) { return PostPress(name) && PostRelease(name); }

namespace {

// The key a US keyboard types a character with; VK_PACKET for the others.
int KeyOf(unsigned char c) {
  // The virtual key of a letter is its capital's code, so a and A both give 65.
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  static const char* const rows[] = {";:", "=+", ",<", "-_", ".>", "/?", "`~", "[{", "\\|", "]}", "'\""};
  static const int keys[] = {VK_OEM_1, VK_OEM_PLUS, VK_OEM_COMMA, VK_OEM_MINUS, VK_OEM_PERIOD, VK_OEM_2,
                             VK_OEM_3, VK_OEM_4,    VK_OEM_5,     VK_OEM_6,     VK_OEM_7};
  for (size_t i = 0; i < sizeof keys / sizeof keys[0]; ++i) {
    // Either character of a row gives its key: ; and : both give VK_OEM_1. Shifted digits such as
    // ! are in no row and end as VK_PACKET.
    if (std::strchr(rows[i], c) != nullptr) return keys[i];
  }
  switch (c) {
    case ' ': return VK_SPACE;
    case '\b': return VK_BACK;
    case '\r': return VK_RETURN;
    case '\t': return VK_TAB;
    default: return VK_PACKET;
  }
}

}  // namespace

// Each character is a key press with the text the display would give it,
// so TranslateMessage makes the characters, as for a person's typing.
bool CSkinTestDriver::PostType(const char* name, const std::string& text) {
  if (!PostClick(name)) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    // A GBK lead byte and the byte after it are one character and go out as one key press. A lead
    // byte at the very end is taken alone.
    size_t len = (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) ? 2 : 1;
    std::string utf8 = codepage::GbkToUtf8(text.substr(i, len));
    int vk = len == 2 ? VK_PACKET : KeyOf(c);
    PostKeyInput(hwnd_, WM_KEYDOWN, vk, utf8.c_str());
    PostKeyInput(hwnd_, WM_KEYUP, vk, nullptr);
    i += len - 1;
  }
  return true;
}

// Opens the combo's list and picks the item with the keys, which the form
// hands to its open list: the list is a window of its own that does not
// exist yet while the input is queued.
bool CSkinTestDriver::PostSelect(const char* comboName, int index) {
  CSkinCtrl* combo = Control(comboName);
  if (combo == nullptr || combo->kind != SkinKind::Combo || index < 0 ||
      index >= static_cast<int>(combo->items.size()) || !PostClick(comboName)) {
    return false;
  }
  // VK_HOME first makes the count independent of the present choice: index 2 is Home, Down, Down,
  // Return.
  bool ok = PostKey(VK_HOME);
  for (int i = 0; i < index; ++i) ok = ok && PostKey(VK_DOWN);
  return ok && PostKey(VK_RETURN);
}

// Grabs the thumb where it is and lets it go at the position's place.
bool CSkinTestDriver::PostMoveSlider(const char* sliderName, int position) {
  CSkinCtrl* s = Control(sliderName);
  CSkinForm* form = SkinForm_FromWindow(hwnd_);
  if (s == nullptr || s->kind != SkinKind::Slider || form == nullptr || !s->Visible()) return false;
  RECT thumb = form->SliderThumb(s);
  int mid = (s->rect.top + s->rect.bottom) / 2;
  int w = s->rect.right - s->rect.left;
  int size = std::min(10, w);
  int travel = std::max(1, w - size);
  int span = std::max(1, s->maximum - s->minimum);
  // With a slider from 100 to 210, size is 10 and travel 100; position 25 of 0 to 50 gives 100 + 5
  // + 25 * 100 / 50 = 155. A position outside the range goes to the nearer end, and the minimum of
  // 1 for span avoids a division by zero.
  int target = s->rect.left + size / 2 + (std::clamp(position, s->minimum, s->maximum) - s->minimum) * travel / span;
  POINT from{(thumb.left + thumb.right) / 2, mid};
  POINT halfway{(from.x + target) / 2, mid};
  POINT to{target, mid};
  return PostMouse(WM_LBUTTONDOWN, from) && PostMouse(WM_MOUSEMOVE, halfway) && PostMouse(WM_MOUSEMOVE, to) &&
         PostMouse(WM_LBUTTONUP, to);
}

bool CSkinTestDriver::PostClickRow(const char* listName, int row) {
  CSkinCtrl* list = Control(listName);
  if (list == nullptr || list->kind != SkinKind::List || row < 0 || row >= static_cast<int>(list->children.size())) {
    return false;
  }
  CSkinCtrl* r = list->children[static_cast<size_t>(row)].get();
  if (!r->Visible()) return false;
  // Near the left edge rather than the centre, so a control in the middle of the row is not hit.
  POINT pt{r->rect.left + 2, (r->rect.top + r->rect.bottom) / 2};
  return PostMouse(WM_LBUTTONDOWN, pt) && PostMouse(WM_LBUTTONUP, pt);
}

bool CSkinTestDriver::PostKey(int vk) {
  return PostKeyInput(hwnd_, WM_KEYDOWN, vk, nullptr) && PostKeyInput(hwnd_, WM_KEYUP, vk, nullptr);
}

bool CSkinTestDriver::PostChord(int modifier, int vk) {
  // The modifier goes up last, so it is held for both halves of the key press.
  return PostKeyInput(hwnd_, WM_KEYDOWN, modifier, nullptr) && PostKey(vk) &&
         PostKeyInput(hwnd_, WM_KEYUP, modifier, nullptr);
}

bool CSkinTestDriver::ChooseMenuItem(UINT id) {
  // The menu is a window of its own and must already be open; the clicks go to it, not to hwnd_.
  HWND popup = SkinMenuPopup_Current();
  POINT pt{};
  if (popup == 0 || !SkinMenuPopup_ItemPoint(popup, id, &pt)) return false;
  PostMessageA(popup, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
  PostMessageA(popup, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
  return Pump();
}

std::string CSkinTestDriver::Text(const char* name) const { return SkinCtrl_GetText(Control(name)); }
bool CSkinTestDriver::Checked(const char* name) const { return SkinCtrl_GetCheck(Control(name)) == 1; }
bool CSkinTestDriver::Visible(const char* name) const { return SkinCtrl_IsVisible(Control(name)); }
bool CSkinTestDriver::Enabled(const char* name) const { return SkinCtrl_IsEnabled(Control(name)); }

HWND CSkinTestDriver::FindOwnWindow(const char* className) {
  struct Search {
    const char* cls;
    HWND found;
  } search{className, 0};
  EnumWindows(
      [](HWND hwnd, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        char cls[128] = {};
        GetClassNameA(hwnd, cls, sizeof cls);
        if (pid == static_cast<DWORD>(getpid()) && std::strcmp(cls, s->cls) == 0) {
          s->found = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool CSkinTestDriver::Pump() {
  MSG msg;
  while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // PeekMessageA has removed the quit message, so it is posted again for the outer loop;
      // leaving at once keeps this loop from taking it back forever.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return true;
}

HWND CSkinTestDriver::TimerWindow() {
  // The initialiser runs once, so the class is registered once and later callers get the same
  // window.
  static HWND window = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "SkinTestDriverTimer";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "SkinTestDriverTimer", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
  }();
  return window;
}

bool CSkinTestDriver::SavePng(const std::string& path) const {
  InvalidateRect(hwnd_, nullptr, FALSE);
  // Paints now rather than when the queue is next pumped, so the saved picture shows the current
  // state.
  UpdateWindow(hwnd_);
  return SaveWindowPng(hwnd_, path.c_str()) != 0;
}
