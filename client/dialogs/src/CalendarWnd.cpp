/*
 * Lets the user pick a date and a time of day in a pop-up and posts the result as
 * WM_CALENDAR_TIME. CreateCalendar must succeed first, because it finds the controls that the
 * other methods use. SetTime loads a time and its slot, and ShowFor places the window under an
 * anchor control and starts a watch timer. That timer hides the pop-up once the owner or the
 * anchor is no longer visible. OK reads the fields back as local time and sends them with the
 * slot, so the receiver can tell which of its times was edited.
 */
#include "dialogs/CalendarWnd.h"

#include <cstdlib>
#include <ctime>

#include "dialogs/DialogMessages.h"
#include "solvind32/Solvind32.h"

namespace {

constexpr UINT_PTR kWatchTimer = 1;
constexpr UINT kWatchPeriodMs = 50;

// Out-of-range numbers are written back as the nearest bound; text that is
// not a number is left for OK to read as 0.
void ClampField(CSkinCtrl* edit, int maximum) {
  // In the minute field "75" becomes "59" and "-3" becomes "00".
  const int value = std::atoi(SkinCtrl_GetText(edit).c_str());
  if (value > maximum) {
    SkinEdit_SetText(edit, std::to_string(maximum).c_str());
  } else if (value < 0) {
    SkinEdit_SetText(edit, "00");
  }
}

int FieldValue(CSkinCtrl* edit) { return std::atoi(SkinCtrl_GetText(edit).c_str()); }

}  // namespace

BEGIN_MESSAGE_MAP(CCalendarWnd, CWnd)
  ON_MESSAGE(WM_SKIN_CLICKED, &CCalendarWnd::OnSkinClick)
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CCalendarWnd::CreateCalendar(CWnd* owner) {
  if (!CreateEx(WS_EX_TOOLWINDOW, nullptr, "", WS_POPUP, RECT{0, 0, 10, 10}, owner, 0)) return FALSE;
  m_pForm = Skin_AttachForm("Calendar", m_hWnd);
  if (m_pForm == nullptr) return FALSE;
  m_pGridHost = Find("Calendar13");
  m_pBtnOk = Find("CalendarBtnOk");
  m_pBtnToday = Find("CalendarBtnToday");
  m_pBtnClear = Find("CalendarBtnClear");
  m_pEditHour = Find("CalendarEditHour");
  m_pEditMinute = Find("CalendarEditMinute");
  m_pEditSecond = Find("CalendarEditSecond");
  if (m_pGridHost == nullptr) return FALSE;
  // The owner receives the chosen time unless SetNotifyWnd names another window afterwards.
  SetNotifyWnd(owner != nullptr ? owner->GetSafeHwnd() : 0);
  return TRUE;
}

CSkinCtrl* CCalendarWnd::Find(const char* name) const {
  return SkinForm_FindControl(m_pForm, SKIN_FIND_CONTROL, name, true);
}

void CCalendarWnd::SetTime(int64_t time, int slot) {
  // Both values are kept because the clear button loads them again and OK posts the slot.
  m_nTime = time;
  m_nSlot = slot;
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm local{};
  localtime_r(&t, &local);
  SkinCalendar_SetDate(m_pGridHost, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  char text[8];
  std::strftime(text, sizeof text, "%H", &local);
  SkinEdit_SetText(m_pEditHour, text);
  std::strftime(text, sizeof text, "%M", &local);
  SkinEdit_SetText(m_pEditMinute, text);
  std::strftime(text, sizeof text, "%S", &local);
  SkinEdit_SetText(m_pEditSecond, text);
}

void CCalendarWnd::ShowFor(CSkinCtrl* anchor, CWnd* owner) {
  if (anchor == nullptr || owner == nullptr || m_hWnd == 0) return;
  m_pAnchor = anchor;
  m_hOwnerWnd = owner->GetSafeHwnd();
  AdjustPos();
  // When the pop-up is already visible its timer is running, so a further call just moves it to
  // the new anchor.
  if (!IsWindowVisible()) {
    ShowWindow(SW_SHOWNOACTIVATE);
    SetTimer(kWatchTimer, kWatchPeriodMs);
  }
}

void CCalendarWnd::AdjustPos() {
  if (m_pAnchor == nullptr || !::IsWindow(m_hOwnerWnd)) return;
  RECT anchor{};
  SkinCtrl_GetRect(m_pAnchor, &anchor);
  RECT own{};
  GetWindowRect(&own);
  // Lines the right edges up: with anchor.right at 300 and a window 200 wide, the left side is 101
  // in the owner's client coordinates. The point is converted to screen coordinates before the
  // move, since a pop-up is placed on the screen.
  POINT topLeft{anchor.right + 1 - (own.right - own.left), anchor.bottom};
  ::ClientToScreen(m_hOwnerWnd, &topLeft);
  SetWindowPos(nullptr, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CCalendarWnd::ClampFields() {
  ClampField(m_pEditHour, 23);
  ClampField(m_pEditMinute, 59);
  ClampField(m_pEditSecond, 59);
}

LRESULT CCalendarWnd::OnSkinClick(WPARAM wParam, LPARAM) {
  // Clamped before the button is looked at, so OK never passes mktime a minute such as 75, which
  // it would carry into the next hour.
  ClampFields();
  auto* ctrl = reinterpret_cast<CSkinCtrl*>(wParam);
  if (ctrl == m_pBtnOk) {
    PostChosenTime();
    Hide();
  } else if (ctrl == m_pBtnClear) {
    // Clear does not blank the fields: it brings back the time last given to SetTime.
    SetTime(m_nTime, m_nSlot);
  } else if (ctrl == m_pBtnToday) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Only the date changes to today; the hour, minute and second stay as typed.
    SkinCalendar_SetDate(m_pGridHost, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  } else if (ctrl == m_pGridHost) {
    SkinCtrl_Show(m_pGridHost, false);
    SkinCtrl_Show(m_pGridHost, true);
  }
  return 0;
}

void CCalendarWnd::PostChosenTime() {
  std::tm chosen{};
  int year = 0, month = 0, day = 0;
  SkinCalendar_GetDate(m_pGridHost, &year, &month, &day);
  chosen.tm_year = year - 1900;
  chosen.tm_mon = month - 1;
  chosen.tm_mday = day;
  chosen.tm_hour = FieldValue(m_pEditHour);
  chosen.tm_min = FieldValue(m_pEditMinute);
  chosen.tm_sec = FieldValue(m_pEditSecond);
  // -1 lets mktime work out whether daylight saving applies on the chosen date. A fixed 0 would
  // shift summer times by an hour in zones that use it.
  chosen.tm_isdst = -1;
  const std::time_t time = std::mktime(&chosen);
  if (m_hNotifyWnd != 0) {
    ::PostMessageA(m_hNotifyWnd, WM_CALENDAR_TIME, static_cast<WPARAM>(m_nSlot),
                   static_cast<LPARAM>(static_cast<int32_t>(time)));
  }
}

void CCalendarWnd::Hide() {
  KillTimer(kWatchTimer);
  ShowWindow(SW_HIDE);
}

// The owner's window is checked first: when it is gone, so is the anchor.
void CCalendarWnd::OnTimer(UINT_PTR id) {
  if (id != kWatchTimer) return;
  const bool ownerShown = ::IsWindow(m_hOwnerWnd) && ::IsWindowVisible(m_hOwnerWnd);
  // Hide also stops the timer, so a pop-up that was hidden some other way ends its own watch at
  // the next tick.
  if (!IsWindowVisible() || !ownerShown || !SkinCtrl_IsVisible(m_pAnchor)) Hide();
}

void CCalendarWnd::OnDestroy() {
  KillTimer(kWatchTimer);
  // The anchor belongs to the owner's skin form and is not freed here, only forgotten.
  m_pAnchor = nullptr;
}
