// CMsgListWnd: the window that collects the client's one-line messages,
// newest first, each stamped with the local time.
#pragma once

#include <string>

#include "mfc/afxwin.h"

class CSkinCtrl;
class CSkinForm;

class CMsgListWnd : public CWnd {
 public:
  // A hidden pop-up window over `parent` (may be null).
  BOOL CreateMsgList(CWnd* parent);
  // The text is GBK; an empty text does nothing.
  void AddMessage(const std::string& text);

 protected:
  LRESULT OnSkinClick(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  CSkinForm* m_pForm = nullptr;
  CSkinCtrl* m_pBtnExit = nullptr;
  CSkinCtrl* m_pList = nullptr;
};
