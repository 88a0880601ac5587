/*
 * Keeps the menus by handle and remembers which of them is a window's system menu. System menus
 * live in the same map as created ones, so the item calls work on both alike. One mutex guards
 * both maps and the handle counter; it is not recursive, so a function passed to With must not
 * call the table again.
 */
#include "MenuTable.h"

MenuTable& MenuTable::Instance() {
  static MenuTable* table = new MenuTable;  // used until the process ends
  return *table;
}

HMENU MenuTable::Create() {
  std::lock_guard<std::mutex> lock(mutex_);
  while (next_ == 0 || menus_.count(next_)) ++next_;
  menus_[next_] = {};
  return next_++;
}

bool MenuTable::Destroy(HMENU menu) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The window's link goes too, or SystemMenu would go on returning a handle without a menu.
  for (auto it = systemMenus_.begin(); it != systemMenus_.end(); ++it) {
    if (it->second == menu) {
      systemMenus_.erase(it);
      break;
    }
  }
  return menus_.erase(menu) == 1;
}

// Texts in GBK, as the platform's Chinese desktop shows them.
std::vector<MenuItem> MenuTable::StandardSystemItems() {
  return {
      {MF_STRING, SC_RESTORE, "\xbb\xb9\xd4\xad(&R)"},           // 还原
      {MF_STRING, SC_MOVE, "\xd2\xc6\xb6\xaf(&M)"},              // 移动
      {MF_STRING, SC_SIZE, "\xb4\xf3\xd0\xa1(&S)"},              // 大小
      {MF_STRING, SC_MINIMIZE, "\xd7\xee\xd0\xa1\xbb\xaf(&N)"},   // 最小化
      {MF_STRING, SC_MAXIMIZE, "\xd7\xee\xb4\xf3\xbb\xaf(&X)"},   // 最大化
      {MF_SEPARATOR, 0, ""},
      {MF_STRING, SC_CLOSE, "\xb9\xd8\xb1\xd5(&C)\tAlt+F4"},      // 关闭
  };
}

HMENU MenuTable::SystemMenu(HWND hwnd, bool revert) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = systemMenus_.find(hwnd);
  if (revert) {
    // The items are reset under the same handle, so one the program has kept stays usable.
    if (it != systemMenus_.end()) menus_[it->second] = StandardSystemItems();
    return 0;
  }
  if (it != systemMenus_.end()) return it->second;
  while (next_ == 0 || menus_.count(next_)) ++next_;
  HMENU menu = next_++;
  menus_[menu] = StandardSystemItems();
  systemMenus_[hwnd] = menu;
  return menu;
}

void MenuTable::ForgetWindow(HWND hwnd) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = systemMenus_.find(hwnd);
  if (it == systemMenus_.end()) return;
  menus_.erase(it->second);
  systemMenus_.erase(it);
}
