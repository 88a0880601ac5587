// Lists with groups, row ids, item data and selections of several rows.
#include <algorithm>

#include "CSkinForm.h"
#include "codepage/codepage.h"

namespace {

bool IsList(const CSkinCtrl* c) { return c != nullptr && c->kind == SkinKind::List && c->form != nullptr; }

int Count(const CSkinCtrl* list) { return static_cast<int>(list->children.size()); }
CSkinCtrl* RowAt(CSkinCtrl* list, int i) { return list->children[static_cast<size_t>(i)].get(); }

// A group's header is itself a row in the list, marked by `groupHeader`, and is found by a linear
// search. The index holds only until rows are inserted or deleted.
int HeaderIndex(CSkinCtrl* list, int groupId) {
  for (int i = 0; i < Count(list); ++i) {
    if (RowAt(list, i)->groupHeader && RowAt(list, i)->groupId == groupId) return i;
  }
  return -1;
}

// The list indexes of a group's rows (its header left out).
std::vector<int> GroupRows(CSkinCtrl* list, int groupId) {
  std::vector<int> rows;
  for (int i = 0; i < Count(list); ++i) {
    CSkinCtrl* r = RowAt(list, i);
    if (!r->groupHeader && r->groupId == groupId) rows.push_back(i);
  }
  return rows;
}

}  // namespace

// Appends the header at the end of the list and returns its index, or -1 when the group id already
// has a header. The header gets no cells; its title is stored in the row's own text, converted to
// GBK when given as UTF-8.
int SkinList_AddGroup(CSkinCtrl* list, int groupId, const char* title, unsigned codePage) {
  if (!IsList(list) || HeaderIndex(list, groupId) >= 0) return -1;
  auto header = std::make_unique<CSkinCtrl>(SkinKind::Row, "");
  header->form = list->form;
  header->parent = list;
  header->groupHeader = true;
  header->groupId = groupId;
  header->text = title == nullptr ? "" : codePage == codepage::CP_UTF8 ? codepage::Utf8ToGbk(title) : title;
  header->rect = RECT{0, 0, list->rect.right - list->rect.left, list->rowHeight};
  list->children.push_back(std::move(header));
  list->form->LayoutList(list);
  return Count(list) - 1;
}

// Returns the header row, not the group's content; null when there is no such group.
CSkinCtrl* SkinList_FindGroup(CSkinCtrl* list, int groupId) {
  if (!IsList(list)) return nullptr;
  int i = HeaderIndex(list, groupId);
  return i < 0 ? nullptr : RowAt(list, i);
}

bool SkinList_RemoveGroup(CSkinCtrl* list, int groupId) {
  if (!IsList(list) || HeaderIndex(list, groupId) < 0) return false;
  // Goes from the end because each deletion shifts the rows after it. The header carries the same
  // group id, so it is removed with its rows, and SkinList_DeleteItem keeps the selection in step.
  for (int i = Count(list) - 1; i >= 0; --i) {
    if (RowAt(list, i)->groupId == groupId) SkinList_DeleteItem(list, i);
  }
  return true;
}

// Turns a position within the group into a list index. With the header at 3 and rows at 4 and 5,
// position 1 inserts at 5, while -1 or 2 goes after the last row, at 6. An empty group's first row
// goes right below the header. Without a header nothing is inserted and the result is -1.
int SkinList_InsertGroupItem(CSkinCtrl* list, int groupId, int rowId, int position) {
  if (!IsList(list)) return -1;
  int header = HeaderIndex(list, groupId);
  if (header < 0) return -1;
  std::vector<int> rows = GroupRows(list, groupId);
  int at = (position < 0 || position >= static_cast<int>(rows.size()))
               ? (rows.empty() ? header + 1 : rows.back() + 1)
               : rows[static_cast<size_t>(position)];
  int index = SkinList_InsertItem(list, at);
  if (index < 0) return -1;
  // SkinList_InsertItem knows nothing of groups, so the ids are set through the index it returned.
  RowAt(list, index)->groupId = groupId;
  RowAt(list, index)->rowId = rowId;
  return index;
}

// Looks only within the one group, so the same row id may be used again in another group.
CSkinCtrl* SkinList_FindGroupItem(CSkinCtrl* list, int groupId, int rowId) {
  if (!IsList(list)) return nullptr;
  for (int i : GroupRows(list, groupId)) {
    if (RowAt(list, i)->rowId == rowId) return RowAt(list, i);
  }
  return nullptr;
}

// Searches the whole list regardless of group and deletes only the first row with this id.
// Returning at once also ends the loop before it would use shifted indexes.
bool SkinList_RemoveItemById(CSkinCtrl* list, int rowId) {
  if (!IsList(list)) return false;
  for (int i = 0; i < Count(list); ++i) {
    if (!RowAt(list, i)->groupHeader && RowAt(list, i)->rowId == rowId) return SkinList_DeleteItem(list, i);
  }
  return false;
}

int SkinList_GetGroupItemCount(CSkinCtrl* list, int groupId) {
  return IsList(list) ? static_cast<int>(GroupRows(list, groupId).size()) : 0;
}

// The index counts the group's rows in list order without the header, so 0 is the first row below
// it. Both a missing group and an index past its end give null.
CSkinCtrl* SkinList_GetGroupItem(CSkinCtrl* list, int groupId, int index) {
  if (!IsList(list) || index < 0) return nullptr;
  std::vector<int> rows = GroupRows(list, groupId);
  return index < static_cast<int>(rows.size()) ? RowAt(list, rows[static_cast<size_t>(index)]) : nullptr;
}

// Gives -1 for a null row, which can't be told from a row whose id was set to -1.
int SkinRow_GetId(CSkinCtrl* row) { return row ? row->rowId : -1; }

void SkinRow_SetId(CSkinCtrl* row, int rowId) {
  if (row) row->rowId = rowId;
}

// `after` itself is excluded, so a caller walks the selection by starting at -1 and passing back
// each result until -1 returns. With rows 1 and 4 selected, the results are 1, 4, -1.
int SkinList_GetNextSelected(CSkinCtrl* list, int after) {
  if (!IsList(list)) return -1;
  for (int i = std::max(0, after + 1); i < Count(list); ++i) {
    if (RowAt(list, i)->rowSelected) return i;
  }
  return -1;
}

int SkinList_GetFirstSelected(CSkinCtrl* list) { return SkinList_GetNextSelected(list, -1); }

// Counts the rows' own flags and not `selected`, which holds just one index.
int SkinList_GetSelectedCount(CSkinCtrl* list) {
  if (!IsList(list)) return 0;
  return static_cast<int>(std::count_if(list->children.begin(), list->children.end(),
                                        [](const auto& r) { return r->rowSelected; }));
}

// Only stores the mode; rows already selected stay so when it is switched off.
void SkinList_SetMultiSelect(CSkinCtrl* list, bool multi) {
  if (IsList(list)) list->multiSelect = multi;
}

void SkinList_SetItemData(CSkinCtrl* list, int row, intptr_t data) {
  if (IsList(list) && row >= 0 && row < Count(list)) RowAt(list, row)->itemData = data;
}

// The result 0 stands both for stored zero data and for a row that doesn't exist.
intptr_t SkinList_GetItemData(CSkinCtrl* list, int row) {
  return (IsList(list) && row >= 0 && row < Count(list)) ? RowAt(list, row)->itemData : 0;
}

// Headers are passed over even if their data matches. With duplicates, the row nearest the top is
// returned.
int SkinList_FindItemByData(CSkinCtrl* list, intptr_t data) {
  if (!IsList(list)) return -1;
  for (int i = 0; i < Count(list); ++i) {
    if (!RowAt(list, i)->groupHeader && RowAt(list, i)->itemData == data) return i;
  }
  return -1;
}
