/*
 * Draws a month as six rows of seven days under a title with two arrows, and turns clicks into
 * dates. Painting and clicking both go through GridOf and DateAt, so the cell hit is the cell
 * drawn. The control keeps the selected date apart from the month in view: the arrows move only
 * the view, while a click on a day or SkinCalendar_SetDate sets both. SkinCalendarClick asks for
 * no redraw itself and returns true only when the selected date changed.
 */
#include "SkinCalendar.h"

#include <chrono>
#include <string>

#include "CSkinForm.h"
#include "codepage/codepage.h"
#include "solvind32/Solvind32.h"

namespace {

constexpr int kTitle = 28, kWeekdays = 22;

int DaysIn(int year, int month) {
  using namespace std::chrono;
  return static_cast<int>(unsigned(year_month_day_last(std::chrono::year(year), month_day_last(std::chrono::month(unsigned(month)))).day()));
}

// 0 for Sunday: the weekday of the first of the month.
int FirstWeekday(int year, int month) {
  using namespace std::chrono;
  return static_cast<int>(weekday(sys_days(std::chrono::year(year) / std::chrono::month(unsigned(month)) / 1)).c_encoding());
}

struct Grid {
  RECT title, prev, next;
  int left, top, cellW, cellH;
};

Grid GridOf(const CSkinCtrl* c) {
  Grid g{};
  g.title = RECT{c->rect.left, c->rect.top, c->rect.right, c->rect.top + kTitle};
  g.prev = RECT{c->rect.left, c->rect.top, c->rect.left + kTitle, c->rect.top + kTitle};
  g.next = RECT{c->rect.right - kTitle, c->rect.top, c->rect.right, c->rect.top + kTitle};
  g.left = c->rect.left;
  g.top = c->rect.top + kTitle + kWeekdays;
  // Whole pixels only: a width of 200 gives cells of 28 and leaves 4 unused at the right. At least
  // 1, since SkinCalendarClick divides by these.
  g.cellW = std::max<int>(1, (c->rect.right - c->rect.left) / 7);
  g.cellH = std::max<int>(1, (c->rect.bottom - g.top) / 6);
  return g;
}

void Step(int& year, int& month, int by) {
  // Months counted from year 0, so steps cross the year: January 2024 less one is 24287, that is
  // 2023 and month 12.
  int m = year * 12 + (month - 1) + by;
  year = m / 12;
  month = m % 12 + 1;
}

// The date shown in cell (row, col) of the view.
void DateAt(const CSkinCtrl* c, int row, int col, int* y, int* m, int* d) {
  // Days from the first of the month, negative before it. May 2024 starts on a Wednesday (3): cell
  // 0 gives -3, April 28, and the last cell gives 38, June 8.
  int index = row * 7 + col - FirstWeekday(c->viewYear, c->viewMonth);
  *y = c->viewYear;
  *m = c->viewMonth;
  if (index < 0) {
    // Step comes first here, because the day counts back from the end of the month before.
    Step(*y, *m, -1);
    *d = DaysIn(*y, *m) + index + 1;
  } else if (index >= DaysIn(c->viewYear, c->viewMonth)) {
    *d = index - DaysIn(c->viewYear, c->viewMonth) + 1;
    Step(*y, *m, 1);
  } else {
    *d = index + 1;
  }
}

void Fill(HDC hdc, const RECT& r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(hdc, &r, b);
  DeleteObject(b);
}

void Centred(HDC hdc, const std::string& gbk, RECT r, COLORREF colour) {
  SetTextColor(hdc, colour);
  DrawTextA(hdc, gbk.c_str(), static_cast<int>(gbk.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace

void SkinCalendarPaint(CSkinForm&, HDC hdc, const CSkinCtrl* c) {
  Grid g = GridOf(c);
  Fill(hdc, c->rect, RGB(0xFF, 0xFF, 0xFF));
  Fill(hdc, g.title, RGB(0xF0, 0xF4, 0xFA));
  COLORREF text = c->Enabled() ? c->textColor : RGB(0xA0, 0xA0, 0xA0);
  char title[32];
  std::snprintf(title, sizeof title, "%d\xC4\xEA%d\xD4\xC2", c->viewYear, c->viewMonth);  // 年 月 in GBK
  Centred(hdc, title, g.title, text);
  Centred(hdc, "<", g.prev, RGB(0x2B, 0x6C, 0xC4));
  Centred(hdc, ">", g.next, RGB(0x2B, 0x6C, 0xC4));
  static const std::string names = codepage::Utf8ToGbk("日一二三四五六");
  for (int col = 0; col < 7; ++col) {
    RECT r{g.left + col * g.cellW, g.title.bottom, g.left + (col + 1) * g.cellW, g.top};
    // Each GBK character is two bytes, so column 2 takes bytes 4 and 5.
    Centred(hdc, names.substr(size_t(col) * 2, 2), r, RGB(0x7A, 0x86, 0x96));
  }
  for (int row = 0; row < 6; ++row) {
    for (int col = 0; col < 7; ++col) {
      int y = 0, m = 0, d = 0;
      DateAt(c, row, col, &y, &m, &d);
      RECT r{g.left + col * g.cellW, g.top + row * g.cellH, g.left + (col + 1) * g.cellW, g.top + (row + 1) * g.cellH};
      bool selected = y == c->year && m == c->month && d == c->day;
      COLORREF colour = m == c->viewMonth ? text : RGB(0xC0, 0xC6, 0xCE);
      if (selected) {
        RECT mark = r;
        InflateRect(&mark, -2, -2);
        Fill(hdc, mark, RGB(0x2B, 0x6C, 0xC4));
        colour = RGB(0xFF, 0xFF, 0xFF);
      }
      Centred(hdc, std::to_string(d), r, colour);
    }
  }
  HBRUSH line = CreateSolidBrush(RGB(0xC2, 0xCA, 0xD5));
  FrameRect(hdc, &c->rect, line);
  DeleteObject(line);
}

bool SkinCalendarClick(CSkinCtrl* c, POINT pt) {
  Grid g = GridOf(c);
  if (PtInRect(&g.prev, pt) || PtInRect(&g.next, pt)) {
    Step(c->viewYear, c->viewMonth, PtInRect(&g.prev, pt) ? -1 : 1);
    return false;
  }
  // Tested before dividing, as -5 / 20 is 0 and would hit the first row.
  if (pt.y < g.top) return false;
  int row = (pt.y - g.top) / g.cellH, col = (pt.x - g.left) / g.cellW;
  // Also drops the strip left over by the division: with cells of 28, an offset of 197 gives
  // column 7.
  if (row < 0 || row >= 6 || col < 0 || col >= 7) return false;
  int y = 0, m = 0, d = 0;
  DateAt(c, row, col, &y, &m, &d);
  // Compared before the fields are overwritten. A day of a neighbouring month also turns the view
  // to that month.
  bool changed = y != c->year || m != c->month || d != c->day;
  c->year = y;
  c->month = m;
  c->day = d;
  c->viewYear = y;
  c->viewMonth = m;
  return changed;
}

bool SkinCalendar_SetDate(CSkinCtrl* c, int year, int month, int day) {
  // The month is checked before DaysIn is called, which needs 1 to 12.
  if (c == nullptr || c->kind != SkinKind::Calendar || year < 1900 || year > 9999 || month < 1 || month > 12 ||
      day < 1 || day > DaysIn(year, month)) {
    return false;
  }
  c->year = c->viewYear = year;
  c->month = c->viewMonth = month;
  c->day = day;
  c->Invalidate();
  return true;
}

bool SkinCalendar_GetDate(CSkinCtrl* c, int* year, int* month, int* day) {
  if (c == nullptr || c->kind != SkinKind::Calendar || !year || !month || !day) return false;
  *year = c->year;
  *month = c->month;
  *day = c->day;
  return true;
}
