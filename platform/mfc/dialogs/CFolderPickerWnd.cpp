/*
 * Lets the user walk through folders and confirm one. WM_CREATE loads the form and enters the
 * start folder; a row click, the up button and a typed path then decide where the picker stands.
 * Enter keeps folder_, entries_, the path field and the list in step. OK goes by the text in the
 * path field rather than by folder_, so an edited path takes effect without being listed first.
 */
#include "CFolderPickerWnd.h"

#include "codepage/codepage.h"
#include "solvind32/Solvind32.h"
#include "wistrel/CInfoBox.h"

CFolderPickerWnd::CFolderPickerWnd(std::string gbkTitle, std::string startFolder)
    : title_(std::move(gbkTitle)), folder_(std::move(startFolder)) {}

CSkinCtrl* CFolderPickerWnd::Find(const char* name) const {
  return SkinForm_FindControl(form_, SKIN_FIND_CONTROL, name, true);
}

void CFolderPickerWnd::Enter(const std::string& folder) {
  folder_ = folder;
  SkinEdit_SetText(Find("EditPath"), folder_.c_str(), codepage::CP_UTF8);
  // The empty pattern lists no files, so every row is a folder and the row handler can enter it
  // without checking its kind.
  entries_ = ListFolder(folder_, "");
  FillEntryList(Find("ListFolders"), entries_, "FolderName");
}

void CFolderPickerWnd::OnClick(CSkinCtrl* ctrl) {
  if (ctrl == Find("BtnUp")) {
    Enter(ParentFolder(folder_));
  } else if (ctrl == Find("BtnOK")) {
    // A typed folder counts when it exists; only file-system folders return.
    std::string typed = NormalisePath(SkinCtrl_GetText(Find("EditPath"), codepage::CP_UTF8));
    // When the text names no folder, an empty text included, the picker simply stays open and
    // chosen_ is not touched.
    if (IsFolder(typed)) {
      chosen_ = typed;
      Close(IDOK);
    }
  } else if (ctrl == Find("BtnCancel") || ctrl == Find("BtnClose")) {
    Close(IDCANCEL);
  }
}

LRESULT CFolderPickerWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      form_ = Skin_CreateForm(WidgetSkin(), "FolderPicker", m_hWnd);
      // Makes window creation fail, so the caller gets no picker instead of one without controls.
      if (form_ == nullptr) return -1;
      SetCtrlText(Find("PickTitle"), title_.c_str());
      Enter(folder_);
      return 0;
    case WM_SKIN_CLICKED:
      OnClick(reinterpret_cast<CSkinCtrl*>(wParam));
      return 0;
    case WM_SKIN_LIST_NOTIFY: {
      auto* n = reinterpret_cast<SKIN_LIST_NOTIFY*>(lParam);
      if (n->kind == SKIN_LIST_ROW_SELECTED && n->row >= 0 && static_cast<size_t>(n->row) < entries_.size()) {
        // The bounds test guards the index, and JoinPath copies the name before Enter replaces
        // entries_.
        Enter(JoinPath(folder_, entries_[static_cast<size_t>(n->row)].name));
      }
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) Close(IDCANCEL);
      if (wParam == VK_RETURN) OnClick(Find("BtnOK"));
      return 0;
    default:
      return CWndBase::HandleMessage(message, wParam, lParam);
  }
}
