// The list operations: columns, rows of cells cloned from templates.
#include <algorithm>
#include <numeric>

#include "CSkinForm.h"
#include "codepage/codepage.h"

namespace {

// The form is required as well as the kind, because the operations below pass rows to it or ask it
// for a layout.
bool IsList(const CSkinCtrl* c) { return c != nullptr && c->kind == SkinKind::List && c->form != nullptr; }

// Falls back to the list's own width when there are no columns or all have width 0, so a row is
// not left without width.
int RowWidth(const CSkinCtrl* list) {
  int sum = 0;
  for (const auto& c : list->columns) sum += c.width;
  return sum > 0 ? sum : list->rect.right - list->rect.left;
}

}  // namespace

// Returns the new column's index. Rows already in the list get no cell for it; only rows inserted
// afterwards do.
int SkinList_InsertColumn(CSkinCtrl* list, const char* title, int width, unsigned codePage) {
  if (!IsList(list)) return -1;
  SkinColumn col;
  col.title = title == nullptr ? "" : codePage == codepage::CP_UTF8 ? codepage::Utf8ToGbk(title) : title;
  col.width = std::max(0, width);
  list->columns.push_back(std::move(col));
  list->Invalidate();
  return static_cast<int>(list->columns.size()) - 1;
}

// The template is copied and placed at the top left of each cell.
void SkinList_SetCellTemplate(CSkinCtrl* list, int column, CSkinCtrl* templateCtrl) {
  if (!IsList(list) || templateCtrl == nullptr || column < 0) return;
  // A column beyond the end is created along with those before it, so templates may be set before
  // the columns have titles. A later InsertColumn then appends after them.
  if (static_cast<size_t>(column) >= list->columns.size()) list->columns.resize(static_cast<size_t>(column) + 1);
  // The list keeps its own copy, so the original may change or go away. Moving the copy to 0,0
  // lets SkinList_InsertItem shift it by just the cell's left edge. Rows inserted earlier keep
  // their old content.
  auto copy = templateCtrl->Clone(list->form);
  copy->Offset(-copy->rect.left, -copy->rect.top);
  copy->shown = true;
  list->columns[static_cast<size_t>(column)].cellTemplate = std::move(copy);
}

void SkinList_SetScrollBar(CSkinCtrl* list, bool show) {
  if (!IsList(list)) return;
  list->scrollBar = show;
  list->Invalidate();
}

void SkinList_SetScrollBar(CSkinCtrl* list, CSkinCtrl* bar) {
  if (bar == nullptr) return;
  bar->shown = false;  // the list draws the bar itself
  SkinList_SetScrollBar(list, true);
}

// Builds a row with one cell per column, laid side by side from x = 0, and fills each cell with a
// fresh clone of the column's template. Columns of 50 and 80 give cells at 0 to 50 and 50 to 130
// in a row 130 wide. Parent and form pointers are set by hand at each level, since the nodes are
// created outside the tree.
int SkinList_InsertItem(CSkinCtrl* list, int index) {
  if (!IsList(list)) return -1;
  int count = static_cast<int>(list->children.size());
  // A negative index or one past the end appends; the index really used is returned.
  if (index < 0 || index > count) index = count;
  auto row = std::make_unique<CSkinCtrl>(SkinKind::Row, "");
  row->form = list->form;
  row->parent = list;
  row->rect = RECT{0, 0, RowWidth(list), list->rowHeight};
  int x = 0;
  for (const auto& col : list->columns) {
    auto cell = std::make_unique<CSkinCtrl>(SkinKind::Cell, "");
    cell->form = list->form;
    cell->parent = row.get();
    cell->rect = RECT{x, 0, x + col.width, list->rowHeight};
    if (col.cellTemplate) {
      auto content = col.cellTemplate->Clone(list->form);
      content->Offset(x, 0);
      content->parent = cell.get();
      cell->children.push_back(std::move(content));
    }
    row->children.push_back(std::move(cell));
    x += col.width;
  }
  list->children.insert(list->children.begin() + index, std::move(row));
  // The selection follows its row when one is inserted at or above it: with row 2 selected,
  // inserting at 2 makes it 3. The value -1 is below any valid index and stays.
  if (list->selected >= index) ++list->selected;
  list->form->LayoutList(list);
  return index;
}

int SkinList_GetItemCount(CSkinCtrl* list) { return IsList(list) ? static_cast<int>(list->children.size()) : 0; }

bool SkinList_DeleteItem(CSkinCtrl* list, int index) {
  if (!IsList(list) || index < 0 || index >= SkinList_GetItemCount(list)) return false;
  // The row is handed to the form instead of being destroyed here; the erase then removes only the
  // emptied pointer.
  list->form->Retire(std::move(list->children[static_cast<size_t>(index)]));
  list->children.erase(list->children.begin() + index);
  // Deleting the selected row leaves no selection, and no neighbour takes its place. Deleting row
  // 2 while 4 is selected makes it 3, so the same row stays selected.
  if (list->selected == index) {
    list->selected = -1;
  } else if (list->selected > index) {
    --list->selected;
  }
  list->form->LayoutList(list);
  return true;
}

void SkinList_DeleteAllItems(CSkinCtrl* list) {
  if (!IsList(list)) return;
  for (auto& row : list->children) list->form->Retire(std::move(row));
  list->children.clear();
  // The selection and scroll position refer to rows that are gone, so both are reset before the
  // layout runs.
  list->selected = -1;
  list->topRow = 0;
  list->form->LayoutList(list);
}

void SkinList_Refresh(CSkinCtrl* list) {
  if (IsList(list)) list->form->LayoutList(list);
}

// Indexes count all children of the list, group headers included. Returns null outside the range;
// the list still owns the row.
CSkinCtrl* SkinList_GetRow(CSkinCtrl* list, int index) {
  if (!IsList(list) || index < 0 || index >= SkinList_GetItemCount(list)) return nullptr;
  return list->children[static_cast<size_t>(index)].get();
}

CSkinCtrl* SkinList_GetCell(CSkinCtrl* list, int row, int column) {
  CSkinCtrl* r = SkinList_GetRow(list, row);
  if (r == nullptr || column < 0 || column >= static_cast<int>(r->children.size())) return nullptr;
  return r->children[static_cast<size_t>(column)].get();
}

int SkinList_GetCurSel(CSkinCtrl* list) { return IsList(list) ? list->selected : -1; }

void SkinList_SetCurSel(CSkinCtrl* list, int index) {
  if (!IsList(list)) return;
  // An index outside the list clears the selection.
  list->selected = (index >= 0 && index < SkinList_GetItemCount(list)) ? index : -1;
  // The flags of all rows are rewritten, so this also ends a selection of several rows.
  for (int i = 0; i < SkinList_GetItemCount(list); ++i) list->children[static_cast<size_t>(i)]->rowSelected = i == list->selected;
  list->Invalidate();
}

int SkinRow_GetWidth(CSkinCtrl* row) { return row ? row->rect.right - row->rect.left : 0; }

void SkinRow_SetWidth(CSkinCtrl* row, int width) {
  if (row == nullptr) return;
  // The left edge stays and a negative width becomes 0. The cells inside keep their rectangles.
  row->rect.right = row->rect.left + std::max(0, width);
  row->Invalidate();
}

CSkinCtrl* SkinCell_GetControl(CSkinCtrl* cell, const char* name) {
  return (cell && name) ? cell->Find(name, true) : nullptr;
}
