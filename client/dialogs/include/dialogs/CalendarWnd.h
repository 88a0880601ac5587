// CCalendarWnd: the pop-up date and time picker a window opens under one of
// its text controls. The chosen time goes back to the notify window as
// WM_CALENDAR_TIME (wParam the slot given to SetTime, lParam the time).
// It hides by itself once its anchor control or owner window is hidden.
#pragma once

#include <cstdint>

#include "mfc/afxwin.h"

class CSkinCtrl;
class CSkinForm;

class CCalendarWnd : public CWnd {
 public:
  // A hidden pop-up tool window whose notify window is `owner`.
  BOOL CreateCalendar(CWnd* owner);
  void SetNotifyWnd(HWND hwnd) { m_hNotifyWnd = hwnd; }
  void SetTime(int64_t time, int slot);
  void ShowFor(CSkinCtrl* anchor, CWnd* owner);
  void AdjustPos();

 protected:
  LRESULT OnSkinClick(WPARAM wParam, LPARAM lParam);
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  CSkinCtrl* Find(const char* name) const;
  void ClampFields();
  void PostChosenTime();
  void Hide();

  CSkinForm* m_pForm = nullptr;
  CSkinCtrl* m_pGridHost = nullptr;  // the month calendar
  CSkinCtrl* m_pBtnOk = nullptr;
  CSkinCtrl* m_pBtnToday = nullptr;
  CSkinCtrl* m_pBtnClear = nullptr;
  CSkinCtrl* m_pEditHour = nullptr;
  CSkinCtrl* m_pEditMinute = nullptr;
  CSkinCtrl* m_pEditSecond = nullptr;
  HWND m_hNotifyWnd = 0;
  CSkinCtrl* m_pAnchor = nullptr;
  HWND m_hOwnerWnd = 0;
  int64_t m_nTime = 0;
  int m_nSlot = 0;
};
