// The report-style list view: columns with titles and widths, rows of texts
// with item data and a selection, a header, grid lines, full-row selection,
// the wheel, the arrow keys and a scroll thumb to drag, and WM_NOTIFY to
// the parent.
#pragma once

#include <string>
#include <vector>

#include "winapi/commctrl.h"
#include "winapi/windows.h"

class CListViewControl {
 public:
  static constexpr int kHeaderHeight = 22;
  static constexpr int kRowHeight = 20;

  static void Register();
  static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  struct Column {
    std::string title;
    int width;
  };
  struct Row {
    std::vector<std::string> texts;  // one per column, missing ones empty
    LPARAM data = 0;
    UINT state = 0;
  };

  explicit CListViewControl(HWND hwnd) : hwnd_(hwnd) {}
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnListMessage(UINT message, WPARAM wParam, LPARAM lParam);
  int InsertColumn(int index, const LVCOLUMNA& column);
  int InsertItem(const LVITEMA& item);
  bool SetItem(const LVITEMA& item);
  bool GetItem(LVITEMA* item) const;
  int GetItemText(int row, LVITEMA* item) const;
  int NextItem(int start, UINT flags) const;
  void SetState(int row, UINT state, UINT mask);
  bool DeleteItem(int row);
  void Paint();
  void PaintRow(HDC hdc, int row, int top, const RECT& client);
  int VisibleRows() const;
  int RowAt(POINT pt, int* column) const;
  void Select(int row);
  void Scroll(int rows);
  void EnsureVisible(int row);
  bool ThumbRect(RECT* thumb) const;
  void DragThumbTo(int thumbTop);
  void Notify(UINT code, POINT pt);
  bool Valid(int row) const { return row >= 0 && size_t(row) < rows_.size(); }

  HWND hwnd_;
  std::vector<Column> columns_;
  std::vector<Row> rows_;
  DWORD extended_ = 0;
  int top_ = 0;
  bool focused_ = false;
  bool dragging_ = false;  // the thumb is being dragged
  int dragOffset_ = 0;     // from the thumb's top to where it was pressed
};
