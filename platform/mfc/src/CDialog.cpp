#include "mfc/CDialog.h"

CDialog::CDialog(UINT templateId, CWnd* parent) : m_pParentWnd(parent), templateId_(templateId) {}

CDialog::~CDialog() = default;

const AFX_MSGMAP* CDialog::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, AfxSig_end, {}}};
  static const AFX_MSGMAP map = {&CWnd::GetThisMessageMap, entries};
  return &map;
}

const AFX_MSGMAP* CDialog::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CDialog::CreateDialogWindow(CWnd* parent) {
  if (parent != nullptr) m_pParentWnd = parent;
  if (!CreateEx(0, nullptr, "", WS_POPUP | WS_CLIPCHILDREN, initialRect_, m_pParentWnd, 0)) return FALSE;
  ::SendMessageA(m_hWnd, WM_INITDIALOG, 0, 0);
  return TRUE;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  templateId_ = templateId;
  modal_ = false;
  return CreateDialogWindow(parent);
}

INT_PTR CDialog::DoModal() {
  modal_ = true;
  ended_ = false;
  result_ = -1;
  if (m_hWnd == 0 && !CreateDialogWindow(nullptr)) {
    modal_ = false;
    return -1;
  }
  // The owner takes no input while the dialog runs: the top-level window
  // of the parent, so that a box opened by a child window (a page of the
  // main window) holds the whole of that window.
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : 0;
  if (owner != 0 && ::GetAncestor(owner, GA_ROOT) != 0) owner = ::GetAncestor(owner, GA_ROOT);
  bool reenable = owner != 0 && ::IsWindowEnabled(owner);
  if (reenable) ::EnableWindow(owner, FALSE);
  if (!ended_) ShowWindow(SW_SHOW);
  while (!ended_ && IsWindow()) {
    if (!AfxPumpMessage()) {
      // The quit request belongs to the outer loop.
      PostQuitMessage(0);
      break;
    }
  }
  if (reenable && ::IsWindow(owner)) ::EnableWindow(owner, TRUE);
  DestroyWindow();
  modal_ = false;
  return result_;
}

void CDialog::EndDialog(int result) {
  result_ = result;
  if (modal_) {
    ended_ = true;
    // Wakes the loop when nothing else is queued.
    PostMessage(WM_NULL);
  } else {
    ShowWindow(SW_HIDE);
  }
}

BOOL CDialog::OnInitDialog() { return TRUE; }
void CDialog::OnOK() { EndDialog(IDOK); }
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  // Keys of the dialog and its controls only: a pop-up it owns (an open
  // menu or drop list) takes its own Enter and Esc.
  const bool ours = msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd);
  if (ours && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
    if (msg->wParam == VK_RETURN) {
      OnOK();
    } else {
      OnCancel();
    }
    return TRUE;
  }
  return FALSE;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    LRESULT result = 0;
    if (OnWndMsg(message, wParam, lParam, &result)) return result;
    return OnInitDialog();
  }
  if (message == WM_CLOSE) {
    LRESULT result = 0;
    if (OnWndMsg(message, wParam, lParam, &result)) return result;
    OnCancel();
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
