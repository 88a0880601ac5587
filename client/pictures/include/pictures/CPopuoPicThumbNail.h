// The compact player's pop-up for a new snapshot or clip: files it into the
// work archive and slides up from the bottom-right corner of the work area
// with the thumbnail, the file name and a title.
#pragma once

#include <string>

#include "protocol/WorkResultInfo.h"
#include "mfc/afxwin.h"

class CSkinCtrl;
class CSkinForm;

class CPopuoPicThumbNail : public CWnd {
 public:
  CPopuoPicThumbNail() = default;
  ~CPopuoPicThumbNail() override;

  // A hidden topmost window owned by `owner`.
  BOOL CreatePopup(CWnd* owner);
  void Fun_Show(const SNAP_FILE_INFO* file);

  CSkinCtrl* FindCtrl(const char* name) const;
  const std::string& Folder() const { return m_strFolder; }
  int SlideOffset() const { return m_nOffset; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnSkinButton(CSkinCtrl* ctrl);
  void OnTimer(UINT_PTR id);

  CSkinForm* m_pForm = nullptr;
  std::string m_strFolder;
  int m_nOffset = 0;
};
