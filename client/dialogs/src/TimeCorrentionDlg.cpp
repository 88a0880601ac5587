#include "dialogs/TimeCorrentionDlg.h"

#include <ctime>

#include "codepage/codepage.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "dialogs/DialogMessages.h"
#include "dialogs/MyMessageBox.h"
#include "solvind32/Solvind32.h"

namespace {

struct ShowPosition {
  const char* item;
  int code;
};
// Items of the position box and the code the worker places the time by.
constexpr ShowPosition kPositions[] = {{"左上", 4}, {"左下", 5}, {"右上", 6}, {"右下", 7},
                                       {"上", 1},   {"下", 3},   {"左", 0},   {"右", 2}};
constexpr int kDefaultPositionIndex = 1;
constexpr int kDefaultPositionCode = 5;

}  // namespace

BEGIN_MESSAGE_MAP(CTimeCorrentionDlg, CDialog)
  ON_MESSAGE(WM_SKIN_CLICKED, &CTimeCorrentionDlg::OnSkinClick)
  ON_MESSAGE(WM_SKIN_COMBO_SELCHANGE, &CTimeCorrentionDlg::OnComboChanged)
  ON_MESSAGE(WM_CALENDAR_TIME, &CTimeCorrentionDlg::OnCalendarTime)
  ON_WM_MOVE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CTimeCorrentionDlg::CTimeCorrentionDlg(CWnd* parent) : CDialog(IDD_TIME_CORRECT_DLG, parent) {}

CSkinCtrl* CTimeCorrentionDlg::Find(const char* name) const {
  return SkinForm_FindControl(m_pForm, SKIN_FIND_CONTROL, name, true);
}

BOOL CTimeCorrentionDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pForm = Skin_AttachForm("TimeCorrection", m_hWnd);
  if (m_pForm == nullptr) return FALSE;
  m_pBtnExit = Find("TimeCorrentionExit");
  m_pStaticTime = Find("StaticCorrectTime");
  m_pComboPos = Find("ComboBoxTimeShowPos");
  m_pCheckEnable = Find("CheckBoxCorrectionEnable");
  m_pBtnOK = Find("BtnTimeCorrentionOK");
  m_pBtnCancel = Find("BtnTimeCorrentionCancel");
  for (const ShowPosition& p : kPositions) SkinCombo_AddItem(m_pComboPos, codepage::Utf8ToGbk(p.item).c_str());
  SkinCombo_SetCurSel(m_pComboPos, kDefaultPositionIndex);
  m_calendar.CreateCalendar(this);
  m_nCorrectTime = static_cast<int32_t>(std::time(nullptr));
  ShowCorrectTime();
  CenterWindow();
  return TRUE;
}

void CTimeCorrentionDlg::SetCorrectParam(int time, int enable) {
  if (time != 0) m_nCorrectTime = time;
  m_nEnable = enable;
  if (m_pStaticTime != nullptr) ShowCorrectTime();
}

void CTimeCorrentionDlg::ShowCorrectTime() {
  const std::time_t t = m_nCorrectTime;
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  SetCtrlText(m_pStaticTime, text);
}

int CTimeCorrentionDlg::PositionCode() const {
  const int index = SkinCombo_GetCurSel(m_pComboPos);
  if (index < 0 || index >= static_cast<int>(std::size(kPositions))) return kDefaultPositionCode;
  return kPositions[index].code;
}

TIME_CORRECT_PARAM CTimeCorrentionDlg::MakeCorrectParam() const {
  TIME_CORRECT_PARAM param;
  param.windowKey = m_nWndKey;
  param.enable = m_nEnable;
  param.correctedTime = m_nEnable != 0 ? m_nCorrectTime : 0;
  param.position = m_nEnable != 0 ? PositionCode() : kDefaultPositionCode;
  return param;
}

void CTimeCorrentionDlg::SendCorrectCmd() {
  const TIME_CORRECT_PARAM param = MakeCorrectParam();
  CWorkProcessMgr::GetInstance()->SendCmd(1, WORK_CMD_TIME_CORRECT, &param, sizeof param);
}

void CTimeCorrentionDlg::CloseWith(int result) {
  if (m_hPlayWnd != 0) ::PostMessageA(m_hPlayWnd, WM_TIME_CORRECT_CLOSED, 0, 0);
  m_calendar.ShowWindow(SW_HIDE);
  EndDialog(result);
}

void CTimeCorrentionDlg::OnOK() {
  if (m_nCorrectTime == 0) {
    CMyMessageBox::Show(codepage::Utf8ToGbk("请选择校正后显示时间!"), 0, this);
    return;
  }
  m_nEnable = SkinCtrl_GetCheck(m_pCheckEnable) == 1 ? 1 : 0;
  SendCorrectCmd();
  CloseWith(IDOK);
}

void CTimeCorrentionDlg::OnCancel() { CloseWith(IDCANCEL); }

BOOL CTimeCorrentionDlg::PreTranslateMessage(MSG* msg) {
  // While the position list is open, Enter and Esc are the list's.
  if (msg->message == WM_KEYDOWN && SkinMenu_GetOpenPopup() != 0) return FALSE;
  return CDialog::PreTranslateMessage(msg);
}

LRESULT CTimeCorrentionDlg::OnSkinClick(WPARAM wParam, LPARAM) {
  auto* ctrl = reinterpret_cast<CSkinCtrl*>(wParam);
  if (ctrl == m_pStaticTime) {
    m_calendar.SetTime(m_nCorrectTime, 0);
    m_calendar.ShowFor(m_pStaticTime, this);
    return 0;
  }
  m_calendar.ShowWindow(SW_HIDE);
  if (ctrl == m_pCheckEnable) {
    m_nEnable = SkinCtrl_GetCheck(m_pCheckEnable) == 1 ? 1 : 0;
    SendCorrectCmd();
  } else if (ctrl == m_pBtnOK) {
    OnOK();
  } else if (ctrl == m_pBtnCancel || ctrl == m_pBtnExit) {
    OnCancel();
  }
  return 0;
}

LRESULT CTimeCorrentionDlg::OnComboChanged(WPARAM wParam, LPARAM) {
  if (reinterpret_cast<CSkinCtrl*>(wParam) == m_pComboPos) SendCorrectCmd();
  return 0;
}

LRESULT CTimeCorrentionDlg::OnCalendarTime(WPARAM wParam, LPARAM lParam) {
  if (wParam == 0 && lParam > 0) {
    m_nCorrectTime = static_cast<int32_t>(lParam);
    ShowCorrectTime();
  }
  return 0;
}

void CTimeCorrentionDlg::OnMove(int, int) {
  if (m_calendar.IsWindow() && m_calendar.IsWindowVisible()) m_calendar.AdjustPos();
}

void CTimeCorrentionDlg::OnDestroy() {
  if (m_calendar.IsWindow()) m_calendar.DestroyWindow();
}
