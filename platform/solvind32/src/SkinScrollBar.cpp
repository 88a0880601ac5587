/*
 * Converts a bar's range, page and position into a thumb rectangle, and presses, drags and wheel
 * turns back into a position. Painting and hit testing share SkinScrollThumb, so the thumb is
 * grabbed where its position puts it. The mouse functions only change the position and leave the
 * redraw to their caller, while the SkinScrollBar_ setters invalidate the bar themselves and
 * ignore null or another kind of control.
 */
#include "SkinScrollBar.h"

#include <algorithm>

#include "CSkinForm.h"
#include "SkinImageDraw.h"
#include "solvind32/Solvind32.h"

namespace {

bool Vertical(const CSkinCtrl* b) { return b->rect.bottom - b->rect.top > b->rect.right - b->rect.left; }
int Track(const CSkinCtrl* b) { return Vertical(b) ? b->rect.bottom - b->rect.top : b->rect.right - b->rect.left; }
int Range(const CSkinCtrl* b) { return std::max(0, b->maximum - b->minimum); }

int ThumbLength(const CSkinCtrl* b) {
  int track = Track(b), range = Range(b);
  int page = std::max(0, b->page);
  if (range + page == 0) return track;
  // Track 200, range 90 and page 10 give 200 * 10 / 100 = 20. The thumb is at least 16 long, or
  // fills a track shorter than that.
  return std::clamp(track * std::max(page, 1) / (range + std::max(page, 1)), std::min(16, track), track);
}

bool SetPosition(CSkinCtrl* b, int position) {
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires.
  position = std::clamp(position, b->minimum, std::max(b->minimum, b->maximum));
  if (position == b->position) return false;
  b->position = position;
  return true;
}

}  // namespace

RECT SkinScrollThumb(const CSkinCtrl* b) {
  int len = ThumbLength(b), travel = Track(b) - len, range = Range(b);
  // With 180 of travel, position 45 in a range of 90 places the thumb 90 along the track.
  int at = range == 0 ? 0 : travel * (b->position - b->minimum) / range;
  if (Vertical(b)) return RECT{b->rect.left, b->rect.top + at, b->rect.right, b->rect.top + at + len};
  return RECT{b->rect.left + at, b->rect.top, b->rect.left + at + len, b->rect.bottom};
}

bool SkinScrollPress(CSkinCtrl* b, POINT pt, int* grab) {
  RECT thumb = SkinScrollThumb(b);
  if (PtInRect(&thumb, pt)) {
    *grab = Vertical(b) ? pt.y - thumb.top : pt.x - thumb.left;
    return true;
  }
  bool before = Vertical(b) ? pt.y < thumb.top : pt.x < thumb.left;
  int page = std::max(1, b->page);
  SetPosition(b, b->position + (before ? -page : page));
  return false;
}

bool SkinScrollDrag(CSkinCtrl* b, POINT pt, int grab) {
  int travel = Track(b) - ThumbLength(b);
  // A thumb that fills its track cannot move, and the division below needs a travel above zero.
  if (travel <= 0) return false;
  int offset = (Vertical(b) ? pt.y - b->rect.top : pt.x - b->rect.left) - grab;
  offset = std::clamp(offset, 0, travel);
  // Adding half the travel rounds to the nearest position: offset 91 gives (91 * 90 + 90) / 180 =
  // 46.
  return SetPosition(b, b->minimum + (offset * Range(b) + travel / 2) / travel);
}

bool SkinScrollWheel(CSkinCtrl* b, int steps) {
  // A quarter of a page, but at least 1: page 10 moves 2 per step.
  int step = std::max(1, b->page / 4);
  return SetPosition(b, b->position + steps * step);
}

void SkinScrollBarPaint(CSkinForm& form, HDC hdc, const CSkinCtrl* b) {
  HBRUSH track = CreateSolidBrush(RGB(0xEE, 0xF1, 0xF5));
  FillRect(hdc, &b->rect, track);
  DeleteObject(track);
  RECT thumb = SkinScrollThumb(b);
  InflateRect(&thumb, Vertical(b) ? -1 : 0, Vertical(b) ? 0 : -1);
  CSkinImage* look = form.Skin().KindImage(Vertical(b) ? "scrollthumb" : "scrollthumbh");
  int state = !b->Enabled() ? 3 : b->pressed ? 2 : b->hovered ? 1 : 0;
  if (!look || !SkinDrawImage(hdc, look, state, thumb)) {
    HBRUSH fill = CreateSolidBrush(b->pressed ? RGB(0x8C, 0x99, 0xAB) : RGB(0xC5, 0xCC, 0xD6));
    FillRect(hdc, &thumb, fill);
    DeleteObject(fill);
  }
}

namespace {
bool IsBar(const CSkinCtrl* c) { return c != nullptr && c->kind == SkinKind::ScrollBar; }
}  // namespace

void SkinScrollBar_SetRange(CSkinCtrl* bar, int minimum, int maximum) {
  // A reversed range is refused and the old one kept, so the clamp below has valid bounds.
  if (!IsBar(bar) || maximum < minimum) return;
  bar->minimum = minimum;
  bar->maximum = maximum;
  bar->position = std::clamp(bar->position, minimum, maximum);
  bar->Invalidate();
}

void SkinScrollBar_SetPage(CSkinCtrl* bar, int page) {
  if (!IsBar(bar)) return;
  bar->page = std::max(0, page);
  bar->Invalidate();
}

void SkinScrollBar_SetPos(CSkinCtrl* bar, int position) {
  if (IsBar(bar) && SetPosition(bar, position)) bar->Invalidate();
}

int SkinScrollBar_GetPos(CSkinCtrl* bar) { return IsBar(bar) ? bar->position : 0; }
