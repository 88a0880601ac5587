// The report-style list view control as a CWnd (the layer's "SysListView32").
#pragma once

#include <string>

#include "mfc/CWnd.h"
#include "winapi/commctrl.h"

class CListCtrl : public CWnd {
 public:
  // A child list view of `parent` with the control id `id`.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  DWORD SetExtendedStyle(DWORD style);
  int InsertColumn(int column, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1);
  BOOL SetColumnWidth(int column, int width);
  int GetColumnWidth(int column) const;
  int InsertItem(int item, LPCSTR text);
  BOOL SetItemText(int item, int subItem, LPCSTR text);
  std::string GetItemText(int item, int subItem) const;
  BOOL SetItemData(int item, DWORD_PTR data);
  DWORD_PTR GetItemData(int item) const;
  int GetItemCount() const;
  BOOL DeleteAllItems();
  BOOL SetItemState(int item, UINT state, UINT mask);
  int GetNextItem(int item, UINT flags) const;
  BOOL GetItemRect(int item, RECT* rect) const;
};
