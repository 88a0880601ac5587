#include "dialogs/MyMessageBox.h"

#include "dialogs/DialogMessages.h"
#include "solvind32/Solvind32.h"

BEGIN_MESSAGE_MAP(CMyMessageBox, CDialog)
  ON_MESSAGE(WM_SKIN_CLICKED, &CMyMessageBox::OnSkinClick)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CMyMessageBox::CMyMessageBox(const std::string& text, int mode, CWnd* parent)
    : CDialog(IDD_MY_MESSAGE_BOX, parent), m_strText(text), m_nMode(mode) {}

CMyMessageBox::CMyMessageBox(CWnd* parent) : CMyMessageBox(std::string(), 0, parent) {}

int CMyMessageBox::Show(const std::string& text, int mode, CWnd* parent) {
  CMyMessageBox box(text, mode, parent);
  return static_cast<int>(box.DoModal());
}

BOOL CMyMessageBox::OnInitDialog() {
  CDialog::OnInitDialog();
  CSkinForm* form = Skin_AttachForm("MyMessageBox", m_hWnd);
  if (form == nullptr) return FALSE;
  m_pBtnOK = SkinForm_FindControl(form, SKIN_FIND_CONTROL, "MsBtnOK", true);
  m_pBtnCancel = SkinForm_FindControl(form, SKIN_FIND_CONTROL, "MsBtnCancel", true);
  m_pBtnClose = SkinForm_FindControl(form, SKIN_FIND_CONTROL, "MsCloseBtn", true);
  m_pTextInfo = SkinForm_FindControl(form, SKIN_FIND_CONTROL, "MsCenterTextInfo", true);
  SetCtrlText(m_pTextInfo, m_strText.c_str());
  PlaceButtons();
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  CenterWindow();
  return TRUE;
}

void CMyMessageBox::OnSize(UINT, int, int) { PlaceButtons(); }

// A notice has one answer: its OK button stands alone in the middle.
void CMyMessageBox::PlaceButtons() {
  if (m_nMode == 1 || m_pBtnOK == nullptr) return;
  SkinCtrl_Show(m_pBtnCancel, false);
  RECT client{};
  GetClientRect(&client);
  RECT ok{};
  SkinCtrl_GetRect(m_pBtnOK, &ok);
  const int width = ok.right - ok.left;
  const int left = (client.right - client.left - width) / 2;
  SkinCtrl_SetRect(m_pBtnOK, left, ok.top, left + width, ok.bottom);
}

void CMyMessageBox::OnOK() { EndDialog(1); }
void CMyMessageBox::OnCancel() { EndDialog(0); }

LRESULT CMyMessageBox::OnSkinClick(WPARAM wParam, LPARAM) {
  auto* ctrl = reinterpret_cast<CSkinCtrl*>(wParam);
  if (ctrl == m_pBtnOK) {
    EndDialog(1);
  } else if (ctrl == m_pBtnCancel || ctrl == m_pBtnClose) {
    EndDialog(0);
  }
  return 0;
}
