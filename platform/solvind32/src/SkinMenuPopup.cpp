#include "SkinMenuPopup.h"

#include "CSkin.h"
#include "codepage/codepage.h"
#include "winapi/Canvas.h"

namespace {

constexpr int kItemHeight = 26;
constexpr int kSeparatorHeight = 7;
constexpr int kWidth = 160;
constexpr const char* kClass = "SkinMenuPopup";

struct Popup {
  CSkinMenu* menu;
  HWND owner;
};

thread_local HWND t_open = 0;

int ItemTop(const CSkinMenu* menu, size_t index) {
  int y = 2;
  for (size_t i = 0; i < index; ++i) y += menu->items[i].separator ? kSeparatorHeight : kItemHeight;
  return y;
}

int ItemAt(const CSkinMenu* menu, int y) {
  for (size_t i = 0; i < menu->items.size(); ++i) {
    int top = ItemTop(menu, i);
    int h = menu->items[i].separator ? kSeparatorHeight : kItemHeight;
    if (y >= top && y < top + h) return static_cast<int>(i);
  }
  return -1;
}

void Paint(HWND hwnd, const Popup* p) {
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT all{};
  GetClientRect(hwnd, &all);
  HBRUSH white = CreateSolidBrush(RGB(0xFF, 0xFF, 0xFF));
  HBRUSH line = CreateSolidBrush(RGB(0xB8, 0xC0, 0xCC));
  FillRect(hdc, &all, white);
  FrameRect(hdc, &all, line);
  static std::string face = codepage::Utf8ToGbk("微软雅黑");
  HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, face.c_str());
  HGDIOBJ old = SelectObject(hdc, font);
  SetBkMode(hdc, TRANSPARENT);
  for (size_t i = 0; i < p->menu->items.size(); ++i) {
    const SkinMenuItem& item = p->menu->items[i];
    int top = ItemTop(p->menu, i);
    if (item.separator) {
      RECT r{6, top + 3, kWidth - 6, top + 4};
      FillRect(hdc, &r, line);
      continue;
    }
    RECT r{14, top, kWidth - 6, top + kItemHeight};
    SetTextColor(hdc, item.enabled ? RGB(0x33, 0x33, 0x33) : RGB(0xA0, 0xA0, 0xA0));
    DrawTextA(hdc, item.text.c_str(), static_cast<int>(item.text.size()), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  SelectObject(hdc, old);
  DeleteObject(font);
  DeleteObject(white);
  DeleteObject(line);
  EndPaint(hwnd, &ps);
}

LRESULT PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* p = reinterpret_cast<Popup*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  switch (message) {
    case WM_PAINT:
      if (p) Paint(hwnd, p);
      return 0;
    case WM_LBUTTONUP: {
      if (p == nullptr) return 0;
      int index = ItemAt(p->menu, GET_Y_LPARAM(lParam));
      if (index < 0) return 0;
      const SkinMenuItem& item = p->menu->items[static_cast<size_t>(index)];
      if (item.separator || !item.enabled) return 0;
      PostMessageA(p->owner, WM_SKIN_MENU_COMMAND, item.id, 0);
      DestroyWindow(hwnd);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) DestroyWindow(hwnd);
      return 0;
    case WM_KILLFOCUS:
      DestroyWindow(hwnd);
      return 0;
    case WM_NCDESTROY:
      delete p;
      if (t_open == hwnd) t_open = 0;
      return DefWindowProcA(hwnd, message, wParam, lParam);
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

}  // namespace

bool SkinMenuPopup_Open(CSkinMenu* menu, int screenX, int screenY, HWND owner) {
  if (menu == nullptr || menu->items.empty()) return false;
  static bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PopupProc;
    wc.lpszClassName = kClass;
    return RegisterClassA(&wc) != 0;
  }();
  if (!registered) return false;
  if (t_open != 0) DestroyWindow(t_open);
  int height = ItemTop(menu, menu->items.size()) + 2;
  HWND hwnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClass, "", WS_POPUP, screenX, screenY, kWidth,
                              height, owner, 0, 0, nullptr);
  if (hwnd == 0) return false;
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new Popup{menu, owner}));
  t_open = hwnd;
  ShowWindow(hwnd, SW_SHOW);
  SetFocus(hwnd);
  return true;
}

HWND SkinMenuPopup_Current() { return t_open; }

bool SkinMenuPopup_ItemPoint(HWND popup, UINT id, POINT* pt) {
  auto* p = reinterpret_cast<Popup*>(GetWindowLongPtrA(popup, GWLP_USERDATA));
  if (p == nullptr) return false;
  for (size_t i = 0; i < p->menu->items.size(); ++i) {
    if (!p->menu->items[i].separator && p->menu->items[i].id == id) {
      *pt = POINT{kWidth / 2, ItemTop(p->menu, i) + kItemHeight / 2};
      return true;
    }
  }
  return false;
}
