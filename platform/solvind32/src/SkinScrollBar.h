// The scroll bar control: a range, the page it shows and a position; the
// thumb is dragged, a press on the track moves a page, the wheel a step.
// It lies vertically when it is taller than wide.
#pragma once

#include "CSkinCtrl.h"
#include "winapi/windows.h"

class CSkinForm;

RECT SkinScrollThumb(const CSkinCtrl* bar);
// A press at pt: true when it took the thumb (the drag keeps `grab`, the
// press's distance from the thumb's start); otherwise the bar moved a page.
bool SkinScrollPress(CSkinCtrl* bar, POINT pt, int* grab);
// The thumb dragged to pt; true when the position changed.
bool SkinScrollDrag(CSkinCtrl* bar, POINT pt, int grab);
// A wheel turn (+1 towards the end); true when the position changed.
bool SkinScrollWheel(CSkinCtrl* bar, int steps);
void SkinScrollBarPaint(CSkinForm& form, HDC hdc, const CSkinCtrl* bar);
