/*
 * Turns a skin menu or a window's system menu into rows for the shared popup list and opens it at
 * a screen point. Opening returns at once with success or failure; a choice arrives later as a
 * message posted to the window. Finding the open popup and its rows is passed on to the same popup
 * class.
 */
#include "SkinMenuPopup.h"

#include "CSkinPopupList.h"
#include "codepage/codepage.h"

namespace {

HFONT MenuFont() {
  // Created on first use, then shared by all menus and never deleted. The negative height asks for
  // a character height of 12 pixels.
  static HFONT font = [] {
    std::string face = codepage::Utf8ToGbk("微软雅黑");
    return CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, face.c_str());
  }();
  return font;
}

}  // namespace

bool SkinMenuPopup_Open(CSkinMenu* menu, int screenX, int screenY, HWND owner, int alignX, int alignY) {
  if (menu == nullptr || menu->items.empty()) return false;
  std::vector<SkinPopupRow> rows;
  for (const SkinMenuItem& item : menu->items) rows.push_back(SkinPopupRow{item.text, item.enabled, item.separator, item.id});
  SkinPopupStyle style;
  style.font = MenuFont();
  style.minWidth = 140;
  style.chosen = CLR_INVALID;
  style.alignX = alignX;
  style.alignY = alignY;
  // The callback gets a row index but must send a command id. The ids are copied into it because
  // `rows` is moved away and this function has returned by the time a row is chosen.
  std::vector<UINT> ids;
  for (const SkinPopupRow& r : rows) ids.push_back(r.id);
  auto chosen = [owner, ids](int row) { PostMessageA(owner, WM_SKIN_MENU_COMMAND, ids[size_t(row)], 0); };
  return CSkinPopupList::Open(owner, std::move(rows), style, POINT{screenX, screenY}, 0, -1, chosen, nullptr) != 0;
}

bool SkinMenuPopup_OpenSystem(HWND window, POINT at) {
  HMENU menu = GetSystemMenu(window, FALSE);
  const int count = GetMenuItemCount(menu);
  // GetMenuItemCount gives -1 on failure, so a window without a system menu ends here too.
  if (count <= 0) return false;
  std::vector<SkinPopupRow> rows;
  for (int i = 0; i < count; ++i) {
    const UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
    char text[256] = {};
    GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
    // The shortcut column is not drawn, nor the mnemonic's marker ("&&" is one "&").
    std::string shown;
    // "&Close\tAlt+F4" becomes "Close" and "A&&B" becomes "A&B"; an "&" at the very end has
    // nothing to mark and is kept.
    for (const char* c = text; *c != '\0' && *c != '\t'; ++c) {
      if (*c == '&' && c[1] != '\0') ++c;
      shown += *c;
    }
    rows.push_back(SkinPopupRow{shown, (state & (MF_GRAYED | MF_DISABLED)) == 0, (state & MF_SEPARATOR) != 0,
                                GetMenuItemID(menu, i)});
  }
  SkinPopupStyle style;
  style.font = MenuFont();
  style.minWidth = 160;
  style.chosen = CLR_INVALID;
  std::vector<UINT> ids;
  for (const SkinPopupRow& r : rows) ids.push_back(r.id);
  // Posting WM_SYSCOMMAND lets the window handle the choice as if it came from its real system
  // menu.
  auto chosen = [window, ids](int row) { PostMessageA(window, WM_SYSCOMMAND, ids[size_t(row)], 0); };
  return CSkinPopupList::Open(window, std::move(rows), style, at, 0, -1, chosen, nullptr) != 0;
}

HWND SkinMenuPopup_Current() { return CSkinPopupList::Current(); }

bool SkinMenuPopup_ItemPoint(HWND popup, UINT id, POINT* pt) {
  return CSkinPopupList::RowPoint(popup, CSkinPopupList::RowOfId(popup, id), pt);
}
