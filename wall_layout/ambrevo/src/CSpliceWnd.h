// The modal confirmation shown over cells that can be spliced into a joint
// window: OK ends it with 1, Cancel with 2.
#pragma once

#include "grisholt/CWndBase.h"

class CSkinCtrl;
class CSkinForm;

class CSpliceWnd : public CWndBase {
 public:
  LPCSTR GetWindowClassName() const override { return "CSpliceWnd"; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual bool Create(HWND parent, const RECT& rect);

 protected:
  virtual const char* FormName() const { return "SpliceWnd"; }
  // Places the controls for the window's size, once the form is built.
  virtual void Arrange(int width, int height);
  CSkinForm* m_form = nullptr;
  CSkinCtrl* m_ok = nullptr;
  CSkinCtrl* m_cancel = nullptr;
};

// The splice dialog for a rectangle in screen coordinates: the small kind
// below 165 x 80 pixels. Null when its window cannot be made.
CSpliceWnd* CreateSpliceDialog(HWND parent, const RECT& rect);
