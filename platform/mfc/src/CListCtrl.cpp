/*
 * Drives a Win32 list-view control by turning method calls into LVM_ messages sent to the window
 * that Create makes. Arguments travel in a column or item structure on the stack, which lasts long
 * enough because SendMessage returns only after the control has handled it. No row or column is
 * cached here, so the control itself holds the state, and what it answers is passed back after a
 * cast. Create has to succeed before the other calls have a window to talk to.
 */
#include "mfc/CListCtrl.h"

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // The list-view class must be registered before a window of that class can be created.
  INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&init);
  return CWnd::Create(WC_LISTVIEWA, "", style | WS_CHILD, rect, parent, id);
}

DWORD CListCtrl::SetExtendedStyle(DWORD style) {
  // A zero wParam means no mask, so the whole extended style is replaced and bits missing from
  // style are switched off.
  return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)));
}

int CListCtrl::InsertColumn(int column, LPCSTR heading, int format, int width) {
  LVCOLUMNA c{LVCF_FMT | LVCF_TEXT | LVCF_SUBITEM, format, width, const_cast<LPSTR>(heading), 0, column};
  // A negative width leaves LVCF_WIDTH out of the mask, so the control ignores the width field and
  // uses its own default.
  if (width >= 0) c.mask |= LVCF_WIDTH;
  return static_cast<int>(SendMessage(LVM_INSERTCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c)));
}

BOOL CListCtrl::SetColumnWidth(int column, int width) {
  return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(width, 0)));
}

int CListCtrl::GetColumnWidth(int column) const {
  return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

int CListCtrl::InsertItem(int item, LPCSTR text) {
  LVITEMA it{};
  it.mask = LVIF_TEXT;
  it.iItem = item;
  it.pszText = const_cast<LPSTR>(text);
  return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it)));
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCSTR text) {
  LVITEMA it{};
  // This message takes the row from wParam and needs no mask, so only the column and the text are
  // filled in.
  it.iSubItem = subItem;
  it.pszText = const_cast<LPSTR>(text);
  return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it)));
}

std::string CListCtrl::GetItemText(int item, int subItem) const {
  // The control writes at most 4096 bytes including the terminating zero, so longer text comes
  // back cut to 4095.
  std::string text(4096, '\0');
  LVITEMA it{};
  it.iSubItem = subItem;
  it.pszText = text.data();
  it.cchTextMax = static_cast<int>(text.size());
  LRESULT n = SendMessage(LVM_GETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it));
  // The answer is the number of characters copied, so this drops the unused rest of the buffer.
  text.resize(static_cast<size_t>(n));
  return text;
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
  LVITEMA it{};
  it.mask = LVIF_PARAM;
  it.iItem = item;
  it.lParam = static_cast<LPARAM>(data);
  return static_cast<BOOL>(SendMessage(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it)));
}

DWORD_PTR CListCtrl::GetItemData(int item) const {
  LVITEMA it{};
  it.mask = LVIF_PARAM;
  it.iItem = item;
  // A failed read gives 0, which a caller can't tell from a stored value of 0.
  if (!SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it))) return 0;
  return static_cast<DWORD_PTR>(it.lParam);
}

int CListCtrl::GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }

BOOL CListCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
  LVITEMA it{};
  it.state = state;
  it.stateMask = mask;
  return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it)));
}

int CListCtrl::GetNextItem(int item, UINT flags) const {
  return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(item), static_cast<LPARAM>(flags)));
}

BOOL CListCtrl::GetItemRect(int item, RECT* rect) const {
  return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(rect)));
}
