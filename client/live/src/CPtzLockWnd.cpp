/*
 * Shows a small popup for setting a lock time in minutes. The edit holds a draft and
 * m_nLockMinutes the accepted value: saving clamps the draft and stores it, while cancelling or
 * clicking outside writes the stored value back. CreateLock must succeed before PlaceAt can show
 * the window; after that it is hidden rather than destroyed, so the value lasts between uses.
 */
#include "live/CPtzLockWnd.h"

#include <cstdlib>
#include <string>

#include "core/SystemHelpers.h"
#include "solvind32/Solvind32.h"
#include "winapi/winuser.h"

namespace {

int Clamp(int minutes) {
  return minutes < CPtzLockWnd::kMinMinutes ? CPtzLockWnd::kMinMinutes
                                            : minutes > CPtzLockWnd::kMaxMinutes ? CPtzLockWnd::kMaxMinutes : minutes;
}

}  // namespace

CPtzLockWnd::~CPtzLockWnd() {
  if (m_hWnd) DestroyWindow();
}

// The form is attached in WM_CREATE, which runs inside Create, so m_form can be tested right after
// it.
bool CPtzLockWnd::CreateLock(HWND panel) {
  RECT r{0, 0, 10, 10};
  if (!Create(panel, "CPtzLockWnd", WS_POPUP, WS_EX_TOOLWINDOW, r)) return false;
  return m_form != nullptr;
}

CSkinCtrl* CPtzLockWnd::Find(const char* name) const {
  return m_form ? SkinForm_FindControl(m_form, SKIN_FIND_CONTROL, name, true) : nullptr;
}

int CPtzLockWnd::EditValue() const {
  // Text that is no number reads as 0, which the range turns into 1.
  return m_edit ? std::atoi(SkinCtrl_GetText(m_edit).c_str()) : m_nLockMinutes;
}

void CPtzLockWnd::SetEditValue(int minutes) {
  if (m_edit) SkinEdit_SetText(m_edit, std::to_string(minutes).c_str());
}

// The point is the popup's lower left corner. Past the right edge it is moved back: 100 wide at x
// 1900 on a monitor ending at 1920 overshoots by 80 and lands at 1820.
void CPtzLockWnd::PlaceAt(int x, int y) {
  if (!m_hWnd) return;
  const SIZE size{kWidth, kHeight};
  int left = x, top = y - size.cy;
  RECT monitor{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  GetMonitorRect(monitor);
  if (left + size.cx > monitor.right) left -= left + size.cx - monitor.right;
  if (top < 0) top = 0;
  MoveWindow(left, top, size.cx, size.cy);
  // The window takes the focus along with being shown, because losing it is what closes the popup
  // on a click outside.
  ShowWindow(SW_SHOW);
  ::SetFocus(m_hWnd);
}

void CPtzLockWnd::OnClick(CSkinCtrl* ctrl) {
  if (ctrl == nullptr) return;
  if (ctrl == m_save) {
    m_nLockMinutes = Clamp(EditValue());
    ShowWindow(SW_HIDE);
  } else if (ctrl == m_cancel) {
    ShowWindow(SW_HIDE);
    SetEditValue(m_nLockMinutes);
  } else if (ctrl == m_up) {
    if (EditValue() < kMaxMinutes) SetEditValue(EditValue() + 1);
  } else if (ctrl == m_down) {
    if (EditValue() > kMinMinutes) SetEditValue(EditValue() - 1);
  }
}

LRESULT CPtzLockWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      m_form = Skin_AttachForm("DUIPTZLock", m_hWnd);
      m_save = Find("BTNLockSave");
      m_cancel = Find("BTNLockCacel");
      m_up = Find("BTNToneUp");
      m_down = Find("BTNToneDown");
      m_edit = Find("EDTLockTime");
      SetEditValue(m_nLockMinutes);
      break;
    case WM_KILLFOCUS:
      // A click outside: unsaved edits are dropped.
      if (m_editing == 0) {
        ShowWindow(SW_HIDE);
        SetEditValue(m_nLockMinutes);
      }
      break;
    case WM_SKIN_EDIT_CHANGE:
      if (reinterpret_cast<CSkinCtrl*>(wParam) == m_edit && m_edit) {
        const int value = EditValue();
        // Also normalises the spelling: 01 is rewritten as 1. Text already in its final form is
        // left alone, which ends the chain of change notices.
        if (Clamp(value) != value || SkinCtrl_GetText(m_edit) != std::to_string(value)) SetEditValue(Clamp(value));
      }
      break;
    // Moving the focus into the edit takes it from the window itself; this flag tells that case
    // from a click outside.
    case WM_SKIN_EDIT_SETFOCUS: m_editing = 1; break;
    case WM_SKIN_EDIT_KILLFOCUS:
      // The focus returns to the window with the flag cleared, so the next loss of focus hides the
      // popup.
      m_editing = 0;
      ::SetFocus(m_hWnd);
      break;
    case WM_SKIN_CLICKED: OnClick(reinterpret_cast<CSkinCtrl*>(wParam)); break;
    default: break;
  }
  return CWndBase::HandleMessage(message, wParam, lParam);
}
