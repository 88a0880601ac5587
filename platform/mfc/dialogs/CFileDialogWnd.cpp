/*
 * Runs the skinned form in which the user browses folders and settles on a path. WM_CREATE loads
 * the form and Build fills it; after that clicks, list notices and keys end up in Enter, which
 * relists a folder, or in Accept, which checks the typed name. folder_, entries_ and the visible
 * list belong together, and Enter is where they change. Paths inside the window are UTF-8, while
 * texts taken from the CFileDialog are GBK.
 */
#include "CFileDialogWnd.h"

#include "codepage/codepage.h"
#include "solvind32/Solvind32.h"
#include "wistrel/CInfoBox.h"

namespace {
constexpr unsigned kUtf8 = codepage::CP_UTF8;
}

CSkinCtrl* CFileDialogWnd::Find(const char* name) const {
  return SkinForm_FindControl(form_, SKIN_FIND_CONTROL, name, true);
}

// The combo index is used directly as an index into filters_, which holds because Build adds the
// items in that order. With no selection everything is listed.
std::string CFileDialogWnd::Patterns() const {
  int sel = SkinCombo_GetCurSel(Find("ComboType"));
  if (sel < 0 || static_cast<size_t>(sel) >= dlg_.filters_.size()) return "*.*";
  return dlg_.filters_[static_cast<size_t>(sel)].pattern;
}

void CFileDialogWnd::Build() {
  if (dlg_.open_) {
    SetCtrlText(Find("SaveTitle"), codepage::Utf8ToGbk("打开").c_str());
    SetCtrlText(Find("BtnSave"), codepage::Utf8ToGbk("打开").c_str());
  }
  CSkinCtrl* types = Find("ComboType");
  for (const auto& f : dlg_.filters_) SkinCombo_AddItem(types, f.text.c_str());
  // The selection must be set before Enter runs at the end of Build, since Enter reads the pattern
  // from the combo.
  if (!dlg_.filters_.empty()) SkinCombo_SetCurSel(types, 0);
  SkinEdit_SetText(Find("EditFileName"), dlg_.fileName_.c_str());
  bool showReadOnly = (dlg_.flags_ & OFN_HIDEREADONLY) == 0;
  SkinCtrl_Show(Find("CheckReadOnly"), showReadOnly);
  // The box gets its state even when it is hidden, as Accept reads it regardless of visibility.
  SkinCtrl_SetCheck(Find("CheckReadOnly"), (dlg_.flags_ & OFN_READONLY) ? 1 : 0);
  Enter(folder_);
}

void CFileDialogWnd::Enter(const std::string& folder) {
  // Some callers pass folder_ itself; the self-assignment leaves it unchanged and the call just
  // relists.
  folder_ = folder;
  SkinEdit_SetText(Find("EditPath"), folder_.c_str(), kUtf8);
  entries_ = ListFolder(folder_, Patterns());
  FillEntryList(Find("ListFiles"), entries_, "EntryName");
}

void CFileDialogWnd::OnRow(int row) {
  if (row < 0 || static_cast<size_t>(row) >= entries_.size()) return;
  const FolderEntry& e = entries_[static_cast<size_t>(row)];
  if (e.folder) {
    // JoinPath builds a new string before Enter replaces entries_, after which e would dangle and
    // must not be used.
    Enter(JoinPath(folder_, e.name));
  } else {
    SkinEdit_SetText(Find("EditFileName"), e.name.c_str(), kUtf8);
  }
}

// The typed name against the folder, the default extension and the flags;
// true when the dialog may end with it.
bool CFileDialogWnd::Accept() {
  std::string name = NormalisePath(SkinCtrl_GetText(Find("EditFileName"), kUtf8));
  if (name.empty()) return false;
  std::string path = name[0] == '/' ? name : JoinPath(folder_, name);
  std::string base = path.substr(path.rfind('/') + 1);
  // The dot is looked for in the last part only. With folder "/home/v1.2", typed name "clip" and
  // extension "mp4", base is "clip" and the path becomes "/home/v1.2/clip.mp4"; a typed "clip.avi"
  // stays as it is.
  if (!dlg_.defaultExt_.empty() && base.find('.') == std::string::npos) path += "." + dlg_.defaultExt_;
  // Naming a folder opens it in the list instead of ending the dialog.
  if (IsFolder(path)) {
    Enter(path);
    return false;
  }
  std::string folder = ParentFolder(path);
  if ((dlg_.flags_ & OFN_PATHMUSTEXIST) && !IsFolder(folder)) {
    CInfoBox::Run(m_hWnd, InfoBoxKind::Warning, codepage::Utf8ToGbk(folder + "\r\n路径不存在。"));
    return false;
  }
  if (dlg_.open_ && (dlg_.flags_ & OFN_FILEMUSTEXIST) && !IsFile(path)) {
    CInfoBox::Run(m_hWnd, InfoBoxKind::Warning, codepage::Utf8ToGbk(base + "\r\n找不到文件。"));
    return false;
  }
  if (!dlg_.open_ && (dlg_.flags_ & OFN_OVERWRITEPROMPT) && IsFile(path)) {
    std::string ask = path.substr(path.rfind('/') + 1) + " 已存在。\r\n要替换它吗？";
    // An answer other than 1 keeps the dialog open, with the typed name still there to edit.
    if (CInfoBox::Run(m_hWnd, InfoBoxKind::Question, codepage::Utf8ToGbk(ask)) != 1) return false;
  }
  // The result is written only after the checks have passed, so a cancelled dialog leaves chosen_
  // empty.
  chosen_ = path;
  readOnly_ = SkinCtrl_GetCheck(Find("CheckReadOnly")) == 1;
  return true;
}

void CFileDialogWnd::OnClick(CSkinCtrl* ctrl) {
  if (ctrl == Find("BtnUp")) {
    Enter(ParentFolder(folder_));
  } else if (ctrl == Find("BtnSave")) {
    if (Accept()) Close(IDOK);
  } else if (ctrl == Find("BtnCancel") || ctrl == Find("BtnClose")) {
    Close(IDCANCEL);
  }
}

LRESULT CFileDialogWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      form_ = Skin_CreateForm(WidgetSkin(), "SaveAs", m_hWnd);
      // Returning -1 from WM_CREATE makes window creation fail, which DoModal reports as IDCANCEL.
      if (form_ == nullptr) return -1;
      Build();
      return 0;
    case WM_SKIN_CLICKED:
      OnClick(reinterpret_cast<CSkinCtrl*>(wParam));
      return 0;
    case WM_SKIN_COMBO_SELCHANGE:
      // A new filter changes which files match, so the same folder is listed again.
      Enter(folder_);
      return 0;
    case WM_SKIN_LIST_NOTIFY: {
      auto* n = reinterpret_cast<SKIN_LIST_NOTIFY*>(lParam);
      if (n->kind == SKIN_LIST_ROW_SELECTED) OnRow(n->row);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) Close(IDCANCEL);
      if (wParam == VK_RETURN) OnClick(Find("BtnSave"));
      return 0;
    default:
      return CWndBase::HandleMessage(message, wParam, lParam);
  }
}
