// The Save As / Open window behind CFileDialog.
#pragma once

#include <string>
#include <vector>

#include "FolderEntries.h"
#include "grisholt/CWndBase.h"
#include "mfc/CFileDialog.h"

class CSkinForm;
class CSkinCtrl;

// A window for one run: CFileDialog::DoModal creates it, shows it modally and reads Chosen and
// ReadOnly afterwards. It reads the private settings of its owner as a friend.
class CFileDialogWnd : public CWndBase {
 public:
  static constexpr const char* kClassName = "FileDialogWnd";

  CFileDialogWnd(CFileDialog& owner, std::string folder) : dlg_(owner), folder_(std::move(folder)) {}
  LPCSTR GetWindowClassName() const override { return kClassName; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  const std::string& Chosen() const { return chosen_; }  // UTF-8
  bool ReadOnly() const { return readOnly_; }

 private:
  CSkinCtrl* Find(const char* name) const;
  void Build();
  void Enter(const std::string& folder);
  void OnClick(CSkinCtrl* ctrl);
  void OnRow(int row);
  bool Accept();
  std::string Patterns() const;

  // Borrowed, so the CFileDialog must outlive the window.
  CFileDialog& dlg_;
  std::string folder_;
  std::string chosen_;
  bool readOnly_ = false;
  // Has the same order as the list rows, because OnRow uses the row number as an index.
  std::vector<FolderEntry> entries_;
  // Null until WM_CREATE has loaded the form; Find depends on it.
  CSkinForm* form_ = nullptr;
};
