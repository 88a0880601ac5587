/*
 * Lets the user pick a begin and an end time in a modal dialog. One calendar window serves both
 * fields: the number handed to SetTime, 0 for begin and 1 for end, comes back with the chosen time
 * and tells which value to change. The title must be set before DoModal, as it is applied in
 * OnInitDialog. The caller reads the times after IDOK.
 */
#include "playback/CTimeSelectDlg.h"

#include <ctime>

#include "codepage/codepage.h"
#include "dialogs/DialogMessages.h"
#include "dialogs/MyMessageBox.h"
#include "playback/PlayBackText.h"
#include "playback/TimeSelectCheck.h"
#include "solvind32/Solvind32.h"

BEGIN_MESSAGE_MAP(CTimeSelectDlg, CDialog)
  ON_MESSAGE(WM_SKIN_CLICKED, &CTimeSelectDlg::OnSkinClick)
  ON_MESSAGE(WM_CALENDAR_TIME, &CTimeSelectDlg::OnCalendarTime)
  ON_WM_MOVE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CTimeSelectDlg::CTimeSelectDlg(CWnd* parent) : CDialog(IDD, parent) {}

CSkinCtrl* CTimeSelectDlg::Find(const char* name) const {
  // Gives null until the skin form is attached.
  return m_pForm ? SkinForm_FindControl(m_pForm, SKIN_FIND_CONTROL, name, true) : nullptr;
}

void CTimeSelectDlg::SetTimeRange(uint32_t begin, uint32_t end) {
  m_nBegin = begin;
  m_nEnd = end;
  // Before the form exists the times are just stored; OnInitDialog shows them later.
  if (m_pForm) UpdateTimeTexts();
}

BOOL CTimeSelectDlg::OnInitDialog() {
  m_pForm = Skin_AttachForm("TimeSelect", m_hWnd);
  if (m_pForm == nullptr) return FALSE;
  if (!m_strTitle.empty()) SetCtrlText(Find("StaticTimeSeleTitle"), m_strTitle.c_str());
  m_calendar.CreateCalendar(this);
  UpdateTimeTexts();
  CDialog::OnInitDialog();
  CenterWindow();
  return TRUE;
}

void CTimeSelectDlg::UpdateTimeTexts() {
  SetCtrlText(Find("StaticSeleStartTime"), playback_text::FormatTime(m_nBegin).c_str());
  SetCtrlText(Find("StaticSeleEndTime"), playback_text::FormatTime(m_nEnd).c_str());
}

// A refused span leaves the dialog open with the times unchanged, so the user can correct them.
void CTimeSelectDlg::CheckAndClose() {
  if (const char* refusal = CheckTimeSelection(m_nBegin, m_nEnd)) {
    CMyMessageBox::Show(codepage::Utf8ToGbk(refusal), 0, this);
    return;
  }
  m_calendar.ShowWindow(SW_HIDE);
  EndDialog(IDOK);
}

void CTimeSelectDlg::OnCancel() {
  m_calendar.ShowWindow(SW_HIDE);
  EndDialog(IDCANCEL);
}

LRESULT CTimeSelectDlg::OnSkinClick(WPARAM wParam, LPARAM) {
  auto* ctrl = reinterpret_cast<CSkinCtrl*>(wParam);
  if (ctrl == nullptr) return 0;
  if (ctrl == Find("TimeSelectExit") || ctrl == Find("BtnTimeSeleCancel")) {
    OnCancel();
  } else if (ctrl == Find("StaticSeleStartTime") || ctrl == Find("StaticSeleEndTime")) {
    const bool begin = ctrl == Find("StaticSeleStartTime");
    m_calendar.SetTime(begin ? m_nBegin : m_nEnd, begin ? 0 : 1);
    m_calendar.ShowFor(ctrl, this);
  } else if (ctrl == Find("BtnTimeSeleOK")) {
    CheckAndClose();
  } else {
    // A click on another control of the form puts the calendar away.
    m_calendar.ShowWindow(SW_HIDE);
  }
  return 0;
}

LRESULT CTimeSelectDlg::OnCalendarTime(WPARAM wParam, LPARAM lParam) {
  // Zero and negative times are dropped, so the earlier choice stays.
  if (lParam <= 0) return 0;
  if (wParam == 0) m_nBegin = static_cast<uint32_t>(lParam);
  else if (wParam == 1) m_nEnd = static_cast<uint32_t>(lParam);
  UpdateTimeTexts();
  return 0;
}

void CTimeSelectDlg::OnMove(int, int) {
  // The calendar is a window of its own and has to be moved after the dialog.
  if (m_calendar.IsWindow() && m_calendar.IsWindowVisible()) m_calendar.AdjustPos();
}

void CTimeSelectDlg::OnDestroy() {
  if (m_calendar.IsWindow()) m_calendar.DestroyWindow();
}
