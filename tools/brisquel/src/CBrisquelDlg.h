// The debug tool's dialog: starts and ends the client's debug link, lists
// the records that reach its window, shows advice, saves the list, switches
// capture and opens the client's logs, dumps and documents.
#pragma once

#include <functional>
#include <string>

#include "DebugRecords.h"
#include "mfc/afxcmn.h"
#include "mfc/afxwin.h"
#include "solvind32/Solvind32.h"

class CBrisquelDlg : public CDialog {
 public:
  CBrisquelDlg();

  // How folders and documents are opened; tests look instead of opening.
  std::function<void(const std::string&)> openPath;

  const DebugRecords& records() const { return records_; }
  CListCtrl& list() { return list_; }
  // The system menu's about entry; commands 16 to 31 open the about box.
  static constexpr UINT kAboutCommand = 16;
  // Runs the about box; tests answer it instead of a person.
  std::function<void()> showAbout;
  const std::string& baseFolder() const { return baseFolder_; }
  bool connected() const { return connected_; }
  bool capturing() const { return capture_; }
  // The list's place for a client area of W x H pixels: its bottom.
  static int ListBottom(int height) { return static_cast<int>((height - 30) * 0.7) + 30; }

 protected:
  BOOL OnInitDialog() override;
  LRESULT OnSkinClicked(WPARAM control, LPARAM);
  LRESULT OnListNotify(WPARAM, LPARAM notify);
  LRESULT OnSysCommand(WPARAM command, LPARAM);
  LRESULT OnCopyData(WPARAM, LPARAM data);
  LRESULT OnDestroyWindow(WPARAM, LPARAM);
  void OnSize(UINT type, int width, int height);
  DECLARE_MESSAGE_MAP()

 private:
  void AddMessage(int level, int code, const std::string& text, const std::string& detail, bool fromClient);
  void ShowRows();
  void StartDebug();
  void ToggleCapture();
  void Save();
  void CollectLogs();
  void ShowHelp();
  void Layout(int width, int height);
  CSkinCtrl* Find(const char* name) const;

  CSkinForm* form_ = nullptr;
  CListCtrl list_;
  CSkinCtrl* detail_ = nullptr;
  DebugRecords records_;
  std::string toolFolder_;
  std::string baseFolder_;
  bool capture_ = false;
  bool connected_ = false;
};
