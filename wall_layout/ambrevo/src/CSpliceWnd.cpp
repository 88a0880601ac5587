/*
 * Builds the splice confirmation and turns its button clicks into a result. CreateSpliceDialog
 * picks the class by size; WM_CREATE then loads the skin form and finds the buttons, WM_SIZE
 * places them, and a click closes the dialog. The form name and Arrange are virtual, so the small
 * kind shares this message handling.
 */
#include "CSpliceWnd.h"

#include <new>

#include "CSpliceWndSmall.h"
#include "LayoutHandles.h"
#include "solvind32/Solvind32.h"

CSpliceWnd* CreateSpliceDialog(HWND parent, const RECT& rect) {
  // One short side is enough: 200 x 70 gets the small kind.
  const bool small = rect.right - rect.left < 165 || rect.bottom - rect.top < 80;
  CSpliceWnd* dialog = small ? new (std::nothrow) CSpliceWndSmall() : new (std::nothrow) CSpliceWnd();
  if (dialog != nullptr && !dialog->Create(parent, rect)) {
    delete dialog;
    return nullptr;
  }
  return dialog;
}

bool CSpliceWnd::Create(HWND parent, const RECT& rect) {
  if (CWndBase::Create(parent, "", WS_POPUP, 0, rect) == 0) return false;
  MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  return true;
}

void CSpliceWnd::Arrange(int width, int height) {
  // The pair is centred with a gap of 12. At 200 x 100, OK spans x 30 to 94 and Cancel 106 to 170.
  if (m_ok) SkinCtrl_SetPosition(m_ok, SKIN_POSITION{width / 2 - 70, height / 2 - 14, 64, 28});
  if (m_cancel) SkinCtrl_SetPosition(m_cancel, SKIN_POSITION{width / 2 + 6, height / 2 - 14, 64, 28});
}

LRESULT CSpliceWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      if (CSkin* skin = LayoutHandles::Skin()) m_form = Skin_CreateForm(skin, FormName(), m_hWnd);
      if (m_form) {
        m_ok = SkinForm_FindControl(m_form, SKIN_FIND_CONTROL, "btnOK", true);
        m_cancel = SkinForm_FindControl(m_form, SKIN_FIND_CONTROL, "btnCancel", true);
      }
      break;
    case WM_SIZE:
      Arrange(LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
      break;
    case WM_SKIN_CLICKED:
      // The zero test matters when a button was not found: a null control would otherwise equal
      // the null member and close the dialog.
      if (wParam != 0 && reinterpret_cast<CSkinCtrl*>(wParam) == m_ok) Close(1);
      if (wParam != 0 && reinterpret_cast<CSkinCtrl*>(wParam) == m_cancel) Close(2);
      return 0;
    default:
      break;
  }
  return CWndBase::HandleMessage(message, wParam, lParam);
}
