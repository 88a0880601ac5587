// CFileDialog: the Save As (and Open) dialog, a small skinned dialog of our
// own (form "SaveAs" of the widget skin package).
//
// The list shows the folders and, for the chosen filter, the files of the
// current folder; clicking a folder enters it, clicking a file takes its
// name. Paths are POSIX paths; a backslash in a typed path is a separator.
#pragma once

#include <string>
#include <vector>

#include "mfc/CString.h"
#include "mfc/CWnd.h"

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOVALIDATE = 0x00000100;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_LONGNAMES = 0x00200000;

class CFileDialog {
 public:
  // filter: "Text|pattern|Text|pattern||" as the platform takes it.
  CFileDialog(BOOL openFileDialog, LPCSTR defaultExt = nullptr, LPCSTR fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr, CWnd* parent = nullptr);
  virtual ~CFileDialog() = default;

  // IDOK with a chosen path, IDCANCEL otherwise.
  virtual INT_PTR DoModal();
  CString GetPathName() const { return path_; }
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFolderPath() const;
  BOOL GetReadOnlyPref() const { return readOnly_; }
  void SetInitialFolder(LPCSTR folder) { folder_ = folder ? folder : ""; }

  struct Filter {
    std::string text;
    std::string pattern;  // "*.mp4", "*.*"; ";" separates several
  };
  static std::vector<Filter> ParseFilter(const char* filter);

 private:
  friend class CFileDialogWnd;
  bool open_;
  std::string defaultExt_;
  std::string fileName_;
  DWORD flags_;
  std::vector<Filter> filters_;
  CWnd* parent_;
  std::string folder_;
  CString path_;
  BOOL readOnly_;
};
