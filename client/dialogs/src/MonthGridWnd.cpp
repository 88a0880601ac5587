#include "dialogs/MonthGridWnd.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "codepage/codepage.h"

namespace {

constexpr int kHeaderHeight = 28;
constexpr int kWeekdayHeight = 22;
constexpr int kArrowWidth = 28;
constexpr int kWeeks = 6;
constexpr COLORREF kHeaderColor = RGB(0x23, 0x39, 0x5B);
constexpr COLORREF kSelectedColor = RGB(0x2B, 0x6C, 0xC4);
constexpr COLORREF kTextColor = RGB(0x33, 0x33, 0x33);

void Fill(HDC hdc, const RECT& rc, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(hdc, &rc, brush);
  DeleteObject(brush);
}

void Text(HDC hdc, const std::string& gbk, RECT rc, COLORREF color) {
  SetTextColor(hdc, color);
  DrawTextA(hdc, gbk.c_str(), static_cast<int>(gbk.size()), &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

}  // namespace

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[(month - 1 + 12) % 12];
}

BEGIN_MESSAGE_MAP(CMonthGridWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BOOL CMonthGridWnd::CreateGrid(CWnd* parent, const RECT& rect) {
  return CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, 0);
}

void CMonthGridWnd::SetDate(int year, int month, int day) {
  m_nYear = year;
  m_nMonth = std::clamp(month, 1, 12);
  m_nDay = std::clamp(day, 1, DaysInMonth(m_nYear, m_nMonth));
  if (m_hWnd != 0) Invalidate();
}

void CMonthGridWnd::GetDate(int* year, int* month, int* day) const {
  *year = m_nYear;
  *month = m_nMonth;
  *day = m_nDay;
}

void CMonthGridWnd::TurnMonth(int step) {
  int month = m_nMonth + step;
  int year = m_nYear;
  if (month < 1) {
    month = 12;
    --year;
  } else if (month > 12) {
    month = 1;
    ++year;
  }
  SetDate(year, month, m_nDay);
}

int CMonthGridWnd::FirstWeekday() const {
  std::tm first{};
  first.tm_year = m_nYear - 1900;
  first.tm_mon = m_nMonth - 1;
  first.tm_mday = 1;
  first.tm_hour = 12;
  first.tm_isdst = -1;
  std::mktime(&first);
  return first.tm_wday;
}

RECT CMonthGridWnd::DayRect(int index) const {
  RECT client{};
  GetClientRect(&client);
  const int cellWidth = (client.right - client.left) / 7;
  const int top = kHeaderHeight + kWeekdayHeight;
  const int cellHeight = std::max(1, (static_cast<int>(client.bottom) - top) / kWeeks);
  const int column = index % 7;
  const int row = index / 7;
  return RECT{column * cellWidth, top + row * cellHeight, (column + 1) * cellWidth, top + (row + 1) * cellHeight};
}

void CMonthGridWnd::OnPaint() {
  PAINTSTRUCT ps{};
  HDC hdc = ::BeginPaint(m_hWnd, &ps);
  if (hdc == 0) return;
  RECT client{};
  GetClientRect(&client);
  Fill(hdc, client, RGB(0xFF, 0xFF, 0xFF));
  SetBkMode(hdc, TRANSPARENT);
  RECT header{client.left, client.top, client.right, client.top + kHeaderHeight};
  Fill(hdc, header, kHeaderColor);
  char title[32];
  std::snprintf(title, sizeof title, "%04d-%02d", m_nYear, m_nMonth);
  Text(hdc, title, header, RGB(0xFF, 0xFF, 0xFF));
  Text(hdc, "<", RECT{header.left, header.top, header.left + kArrowWidth, header.bottom}, RGB(0xFF, 0xFF, 0xFF));
  Text(hdc, ">", RECT{header.right - kArrowWidth, header.top, header.right, header.bottom}, RGB(0xFF, 0xFF, 0xFF));
  static const char* const kWeekdays[] = {"日", "一", "二", "三", "四", "五", "六"};
  for (int i = 0; i < 7; ++i) {
    RECT day = DayRect(i);
    RECT cell{day.left, kHeaderHeight, day.right, kHeaderHeight + kWeekdayHeight};
    Text(hdc, codepage::Utf8ToGbk(kWeekdays[i]), cell, RGB(0x88, 0x88, 0x88));
  }
  const int offset = FirstWeekday();
  for (int day = 1; day <= DaysInMonth(m_nYear, m_nMonth); ++day) {
    RECT cell = DayRect(offset + day - 1);
    if (day == m_nDay) Fill(hdc, cell, kSelectedColor);
    Text(hdc, std::to_string(day), cell, day == m_nDay ? RGB(0xFF, 0xFF, 0xFF) : kTextColor);
  }
  ::EndPaint(m_hWnd, &ps);
}

void CMonthGridWnd::OnLButtonDown(UINT, POINT pt) {
  RECT client{};
  GetClientRect(&client);
  if (pt.y < kHeaderHeight) {
    if (pt.x < kArrowWidth) TurnMonth(-1);
    if (pt.x >= client.right - kArrowWidth) TurnMonth(1);
    return;
  }
  const int offset = FirstWeekday();
  for (int day = 1; day <= DaysInMonth(m_nYear, m_nMonth); ++day) {
    RECT cell = DayRect(offset + day - 1);
    if (PtInRect(&cell, pt)) {
      SetDate(m_nYear, m_nMonth, day);
      return;
    }
  }
}
