// The folder picker window behind SHBrowseForFolderA.
#pragma once

#include <string>
#include <vector>

#include "FolderEntries.h"
#include "grisholt/CWndBase.h"

class CSkinForm;
class CSkinCtrl;

// Made for a single modal run. The caller reads Chosen after ShowModal; it is empty unless OK was
// accepted, so a cancel needs no extra flag.
class CFolderPickerWnd : public CWndBase {
 public:
  static constexpr const char* kClassName = "FolderPickerWnd";

  CFolderPickerWnd(std::string gbkTitle, std::string startFolder);
  LPCSTR GetWindowClassName() const override { return kClassName; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  const std::string& Chosen() const { return chosen_; }  // UTF-8

 private:
  CSkinCtrl* Find(const char* name) const;
  void Enter(const std::string& folder);
  void OnClick(CSkinCtrl* ctrl);

  // GBK, unlike the folder strings below, which are UTF-8.
  std::string title_;
  std::string folder_;
  std::string chosen_;
  // Row n of the list shows entry n; the two must be refilled together, as Enter does.
  std::vector<FolderEntry> entries_;
  CSkinForm* form_ = nullptr;
};
