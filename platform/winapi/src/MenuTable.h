// The menus of the process: items by handle, and the system menu each
// window has asked for.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "winapi/menu.h"

struct MenuItem {
  UINT flags = MF_STRING;
  UINT id = 0;
  std::string text;
};

class MenuTable {
 public:
  static MenuTable& Instance();

  HMENU Create();
  bool Destroy(HMENU menu);
  // Runs `use` on the menu's items under the table's lock; false when there is no such menu.
  template <typename Use>
  bool With(HMENU menu, Use use) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = menus_.find(menu);
    if (it == menus_.end()) return false;
    use(it->second);
    return true;
  }
  HMENU SystemMenu(HWND hwnd, bool revert);
  void ForgetWindow(HWND hwnd);

 private:
  static std::vector<MenuItem> StandardSystemItems();

  std::mutex mutex_;
  std::map<HMENU, std::vector<MenuItem>> menus_;
  std::map<HWND, HMENU> systemMenus_;
  HMENU next_ = 0x00030000;
};
