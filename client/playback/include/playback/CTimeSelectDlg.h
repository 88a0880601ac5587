// CTimeSelectDlg: the modal dialog in which the user picks the begin and end
// of a record span (downloads, analyses, play times). A click on either time
// opens the calendar under it; OK runs the checks of CheckTimeSelection and
// shows the first that fails in a message box, leaving the dialog open.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/CalendarWnd.h"
#include "mfc/afxwin.h"

class CSkinCtrl;
class CSkinForm;

class CTimeSelectDlg : public CDialog {
 public:
  static constexpr UINT IDD = 107;

  explicit CTimeSelectDlg(CWnd* parent = nullptr);

  void SetTitle(const std::string& gbkTitle) { m_strTitle = gbkTitle; }
  void SetTimeRange(uint32_t begin, uint32_t end);
  int GetBeginTime() const { return static_cast<int>(static_cast<uint32_t>(m_nBegin)); }
  int GetEndTime() const { return static_cast<int>(static_cast<uint32_t>(m_nEnd)); }
  CCalendarWnd& Calendar() { return m_calendar; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override { CheckAndClose(); }
  void OnCancel() override;
  LRESULT OnSkinClick(WPARAM wParam, LPARAM lParam);
  LRESULT OnCalendarTime(WPARAM wParam, LPARAM lParam);
  void OnMove(int x, int y);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  CSkinCtrl* Find(const char* name) const;
  void UpdateTimeTexts();
  void CheckAndClose();

  int64_t m_nBegin = 0;
  int64_t m_nEnd = 0;
  std::string m_strTitle;
  CCalendarWnd m_calendar;
  CSkinForm* m_pForm = nullptr;
};
