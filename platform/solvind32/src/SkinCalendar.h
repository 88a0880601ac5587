// The month calendar: a month of days under a title with the previous and
// next month's arrows; a click on a day selects that date.
#pragma once

#include "CSkinCtrl.h"
#include "winapi/windows.h"

class CSkinForm;

void SkinCalendarPaint(CSkinForm& form, HDC hdc, const CSkinCtrl* calendar);
// A click at `pt` (form pixels): turns the month or selects a day; true
// when the selected date changed.
bool SkinCalendarClick(CSkinCtrl* calendar, POINT pt);
