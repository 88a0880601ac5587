/*
 * Holds the settings and the result of a file dialog, while a CFileDialogWnd made inside DoModal
 * does the interaction. The constructor prepares the name, extension and filters; DoModal picks
 * the start folder, runs the window and stores the path and the read-only choice. The path getters
 * cut their answers out of path_, so they have a result only after DoModal has returned IDOK.
 * Strings are GBK on this side and UTF-8 in the window, and DoModal converts between them.
 */
#include "mfc/CFileDialog.h"

#include "CFileDialogWnd.h"
#include "codepage/codepage.h"

namespace {

// A proposed name is a name, not a path: separators and the other
// characters a file name cannot hold become '_'.
std::string PlainName(const char* name) {
  std::string out = name ? name : "";
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    // The second byte of a GBK character can equal '\\' (0x5C) or '|' (0x7C); testing it alone
    // would replace half a character.
    if (c >= 0x81 && c <= 0xFE && i + 1 < out.size()) {
      ++i;  // a double-byte character stays whole
    } else if (std::string("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string::npos) {
      out[i] = '_';
    }
  }
  return out;
}

}  // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defaultExt, LPCSTR fileName, DWORD flags, LPCSTR filter,
                         CWnd* parent)
    : open_(openFileDialog != 0),
      fileName_(PlainName(fileName)),
      flags_(flags),
      filters_(ParseFilter(filter)),
      parent_(parent),
      readOnly_((flags & OFN_READONLY) ? TRUE : FALSE) {
  std::string ext = defaultExt ? defaultExt : "";
  // ".mp4" and "mp4" are both kept as "mp4", because the window adds the dot itself.
  defaultExt_ = (!ext.empty() && ext[0] == '.') ? ext.substr(1) : ext;
}

std::vector<CFileDialog::Filter> CFileDialog::ParseFilter(const char* filter) {
  std::vector<Filter> out;
  std::string f = filter ? filter : "";
  std::vector<std::string> parts;
  size_t start = 0;
  // "Video|*.mp4||" splits into "Video", "*.mp4" and an empty part; the loop below makes one
  // filter of the first two and drops a last text that has no pattern.
  while (start < f.size()) {
    size_t bar = f.find('|', start);
    if (bar == std::string::npos) bar = f.size();
    parts.push_back(f.substr(start, bar - start));
    start = bar + 1;
  }
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty()) break;  // "||" ends the list
    out.push_back({parts[i], parts[i + 1]});
  }
  return out;
}

INT_PTR CFileDialog::DoModal() {
  std::string start = NormalisePath(codepage::GbkToUtf8(folder_));
  // An empty or vanished start folder falls back to the working directory.
  if (!IsFolder(start)) start = CurrentFolder();
  CFileDialogWnd wnd(*this, start);
  RECT r{0, 0, 460, 400};
  HWND owner = parent_ ? parent_->GetSafeHwnd() : 0;
  if (wnd.Create(owner, "", WS_POPUP, 0, r) == 0) return IDCANCEL;
  wnd.CenterWindow();
  int code = wnd.ShowModal();
  wnd.DestroyWindow();
  if (code != IDOK || wnd.Chosen().empty()) return IDCANCEL;
  // The chosen path is a member of wnd, not of the window handle, so it can still be read after
  // DestroyWindow.
  path_ = codepage::Utf8ToGbk(wnd.Chosen());
  readOnly_ = wnd.ReadOnly() ? TRUE : FALSE;
  return IDOK;
}

// Without a slash ReverseFind gives -1, so Mid starts at 0 and the whole text is the name.
CString CFileDialog::GetFileName() const { return path_.Mid(path_.ReverseFind('/') + 1); }

CString CFileDialog::GetFileExt() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFolderPath() const {
  int slash = path_.ReverseFind('/');
  // "/a.txt" has its slash at 0 and gives "/", not an empty folder.
  return slash <= 0 ? CString("/") : path_.Left(slash);
}
