// The help dialog: three buttons that open the tool's documents.
#pragma once

#include <functional>
#include <string>

#include "mfc/afxwin.h"
#include "solvind32/Solvind32.h"

// Works on copies taken at construction: a base folder that changes later in the caller does not
// reach a dialog already built.
class CHelpDocDlg : public CDialog {
 public:
  CHelpDocDlg(std::string baseFolder, std::function<void(const std::string&)> open)
      : baseFolder_(std::move(baseFolder)), open_(std::move(open)) {}

 protected:
  BOOL OnInitDialog() override;
  LRESULT OnSkinClicked(WPARAM control, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  CSkinForm* form_ = nullptr;
  std::string baseFolder_;
  // Called with the full path, the document's part in GBK.
  std::function<void(const std::string&)> open_;
};
