#include "wistrel/CBusyBox.h"

#include "solvind32/Solvind32.h"
#include "wistrel/CInfoBox.h"

CBusyBox::CBusyBox(const std::string& gbkText) {
  RECT r{0, 0, 220, 64};
  if (Create(0, "", WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW, r) == 0) return;
  CSkinForm* form = Skin_CreateForm(WidgetSkin(), "BusyWait", m_hWnd);
  if (form && !gbkText.empty()) SetCtrlText(SkinForm_FindControl(form, SKIN_FIND_CONTROL, "BusyText", true), gbkText.c_str());
  CenterWindow();
  ::ShowWindow(m_hWnd, SW_SHOWNA);
  // The caller blocks next: draw now rather than when the queue is idle.
  ::UpdateWindow(m_hWnd);
}

CBusyBox::~CBusyBox() { DestroyWindow(); }
