/*
 * Answers the platform's menu calls from the process-wide MenuTable. Calls that touch a menu's
 * items hand With a lambda, which runs under the table's lock. The lookups set their answer to the
 * failure value first, so an unknown menu simply leaves it standing. IndexOf turns a command or a
 * position into an index for the calls that accept either.
 */
#include <algorithm>
#include <cstring>

#include "MenuTable.h"

namespace {

// The index of an item given by command or by position, or -1.
int IndexOf(const std::vector<MenuItem>& items, UINT item, UINT flags) {
  if (flags & MF_BYPOSITION) return item < items.size() ? static_cast<int>(item) : -1;
  for (size_t i = 0; i < items.size(); ++i) {
    // A separator is passed over even if its id matches, so command 0 does not find one; among
    // duplicate ids the first item wins.
    if (!(items[i].flags & MF_SEPARATOR) && items[i].id == item) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

HMENU CreatePopupMenu() { return MenuTable::Instance().Create(); }

BOOL DestroyMenu(HMENU menu) { return MenuTable::Instance().Destroy(menu) ? TRUE : FALSE; }

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text) {
  MenuItem added{flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED), static_cast<UINT>(id),
                 (flags & MF_SEPARATOR) || text == nullptr ? "" : text};
  return MenuTable::Instance().With(menu, [&](std::vector<MenuItem>& items) { items.push_back(added); }) ? TRUE
                                                                                                       : FALSE;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  BOOL old = -1;
  MenuTable::Instance().With(menu, [&](std::vector<MenuItem>& items) {
    int i = IndexOf(items, item, flags);
    if (i < 0) return;
    MenuItem& m = items[size_t(i)];
    // Read before the next line replaces it: 0 means the item was enabled, while -1 is left for an
    // item not found.
    old = static_cast<BOOL>(m.flags & (MF_GRAYED | MF_DISABLED));
    m.flags = (m.flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  });
  return old;
}

int GetMenuItemCount(HMENU menu) {
  int count = -1;
  MenuTable::Instance().With(menu, [&](std::vector<MenuItem>& items) { count = static_cast<int>(items.size()); });
  return count;
}

UINT GetMenuItemID(HMENU menu, int position) {
  UINT id = 0xFFFFFFFF;
  MenuTable::Instance().With(menu, [&](std::vector<MenuItem>& items) {
    if (position >= 0 && size_t(position) < items.size() && !(items[size_t(position)].flags & MF_SEPARATOR))
      id = items[size_t(position)].id;
  });
  return id;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR text, int size, UINT flags) {
  int length = 0;
  MenuTable::Instance().With(menu, [&](std::vector<MenuItem>& items) {
    int i = IndexOf(items, item, flags);
    if (i < 0) return;
    const std::string& s = items[size_t(i)].text;
    length = static_cast<int>(s.size());
    if (text == nullptr || size <= 0) return;
    // One byte is kept for the terminator: "Close" with size 5 gives "Clos" and 4. Without a
    // buffer the full length is the answer.
    length = std::min(length, size - 1);
    std::memcpy(text, s.data(), size_t(length));
    text[length] = '\0';
  });
  return length;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  UINT state = 0xFFFFFFFF;
  MenuTable::Instance().With(menu, [&](std::vector<MenuItem>& items) {
    int i = IndexOf(items, item, flags);
    if (i >= 0) state = items[size_t(i)].flags;
  });
  return state;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  if (!IsWindow(hwnd)) return 0;
  return MenuTable::Instance().SystemMenu(hwnd, revert != FALSE);
}
