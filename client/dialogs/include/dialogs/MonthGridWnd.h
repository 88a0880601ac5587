// CMonthGridWnd: the month grid of the calendar pop-up, a child window the
// calendar's form hosts. A header with the month and two arrows, the week
// days and six weeks; a click on a day selects it, an arrow turns the month.
#pragma once

#include "mfc/afxwin.h"

class CMonthGridWnd : public CWnd {
 public:
  BOOL CreateGrid(CWnd* parent, const RECT& rect);
  // The day is kept inside the month.
  void SetDate(int year, int month, int day);
  void GetDate(int* year, int* month, int* day) const;

 protected:
  void OnPaint();
  void OnLButtonDown(UINT flags, POINT pt);
  DECLARE_MESSAGE_MAP()

 private:
  void TurnMonth(int step);
  RECT DayRect(int index) const;
  int FirstWeekday() const;  // 0 Sunday

  int m_nYear = 1970;
  int m_nMonth = 1;
  int m_nDay = 1;
};

int DaysInMonth(int year, int month);
