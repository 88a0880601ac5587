// CTimeCorrentionDlg: per play cell, overlays a corrected time stamp on the
// playing video. The worker draws the overlay; the dialog sends it the
// time-correction command each time the user changes the overlay. Modeless,
// one per cell; closing only hides it, so the time and flag survive.
#pragma once

#include <cstdint>

#include "protocol/PlayCtrlParams.h"
#include "dialogs/CalendarWnd.h"
#include "mfc/afxwin.h"

class CSkinCtrl;

class CTimeCorrentionDlg : public CDialog {
 public:
  explicit CTimeCorrentionDlg(CWnd* parent = nullptr);

  void SetPlayWnd(HWND hwnd) { m_hPlayWnd = hwnd; }
  void SetWndKey(int key) { m_nWndKey = key; }
  // A non-zero time replaces the stored one; the flag is always replaced.
  void SetCorrectParam(int time, int enable);
  void SendCorrectCmd();

  // The record SendCorrectCmd sends for the dialog's current state.
  TIME_CORRECT_PARAM MakeCorrectParam() const;
  int GetCorrectTime() const { return m_nCorrectTime; }
  int GetEnable() const { return m_nEnable; }
  CCalendarWnd& Calendar() { return m_calendar; }
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  LRESULT OnSkinClick(WPARAM wParam, LPARAM lParam);
  LRESULT OnComboChanged(WPARAM wParam, LPARAM lParam);
  LRESULT OnCalendarTime(WPARAM wParam, LPARAM lParam);
  void OnMove(int x, int y);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  CSkinCtrl* Find(const char* name) const;
  void ShowCorrectTime();
  void CloseWith(int result);
  int PositionCode() const;

  int m_nWndKey = 0;
  HWND m_hPlayWnd = 0;
  int32_t m_nCorrectTime = 0;
  int m_nEnable = 0;
  CCalendarWnd m_calendar;
  CSkinForm* m_pForm = nullptr;
  CSkinCtrl* m_pBtnExit = nullptr;
  CSkinCtrl* m_pStaticTime = nullptr;
  CSkinCtrl* m_pComboPos = nullptr;
  CSkinCtrl* m_pCheckEnable = nullptr;
  CSkinCtrl* m_pBtnOK = nullptr;
  CSkinCtrl* m_pBtnCancel = nullptr;
};
