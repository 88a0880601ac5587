// Drawing of the controls with GDI (and GDI+ for image files).
#include <algorithm>

#include "CSkinForm.h"
#include "SkinCalendar.h"
#include "SkinEdit.h"
#include "SkinImageDraw.h"
#include "SkinScrollBar.h"
#include "codepage/codepage.h"
#include "winapi/gdiplus.h"

namespace {

constexpr COLORREF kBorder = RGB(0xB8, 0xC0, 0xCC);
constexpr COLORREF kAccent = RGB(0x2B, 0x6C, 0xC4);
constexpr COLORREF kFace = RGB(0xE6, 0xEA, 0xF0);
constexpr COLORREF kPressed = RGB(0xC8, 0xD0, 0xDC);
constexpr COLORREF kDisabled = RGB(0xA0, 0xA0, 0xA0);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);

// CLR_INVALID stands for "no colour": nothing is drawn and what lies below stays visible, so
// callers can pass a control's colour without testing it first.
void Fill(HDC hdc, const RECT& r, COLORREF c) {
  if (c == CLR_INVALID) return;
  HBRUSH b = CreateSolidBrush(c);
  FillRect(hdc, &r, b);
  DeleteObject(b);
}

// FrameRect draws a one-unit line inside the rectangle, so a control's clip to its own rectangle
// does not cut the border off.
void Frame(HDC hdc, const RECT& r, COLORREF c) {
  if (c == CLR_INVALID) return;
  HBRUSH b = CreateSolidBrush(c);
  FrameRect(hdc, &r, b);
  DeleteObject(b);
}

// Draws with the font and background mode already selected in the DC, so those must be set first.
// The rectangle is taken by value because the several-line path moves its top edge.
void Text(HDC hdc, const std::string& text, RECT r, UINT align, COLORREF color, bool wrap = false) {
  if (text.empty()) return;
  SetTextColor(hdc, color);
  int n = static_cast<int>(text.size());
  if (!wrap && text.find('\n') == std::string::npos) {
    // DT_VCENTER works only together with DT_SINGLELINE, which is why texts with line breaks take
    // the other path. DT_NOPREFIX keeps an ampersand as a plain character.
    DrawTextA(hdc, text.c_str(), n, &r, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    return;
  }
  // Several lines, centred as a block.
  RECT need = r;
  // DT_CALCRECT draws nothing; it only sets `need` to the size that the broken lines take up.
  DrawTextA(hdc, text.c_str(), n, &need, align | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
  int spare = (r.bottom - r.top) - (need.bottom - need.top);
  // A box 60 high with 32 of text leaves 28 spare, so the text starts 14 lower. Text taller than
  // the box starts at the top, so its first lines stay visible.
  if (spare > 0) r.top += spare / 2;
  DrawTextA(hdc, text.c_str(), n, &r, align | DT_WORDBREAK | DT_NOPREFIX);
}

// The state frame of a control: disabled, pressed, hover, normal.
int StateOf(const CSkinForm& form, const CSkinCtrl* c) {
  // The order decides when several states hold at once: a disabled control shows frame 3 even
  // while pressed or hovered.
  if (!c->Enabled()) return 3;
  // An open combo and the focused edit share the pressed frame.
  if (c->pressed || c->dropped || (c->kind == SkinKind::Edit && form.Focused() == c)) return 2;
  return c->hovered ? 1 : 0;
}

// The control's own image, else the look of its kind when it asks for no
// colour of its own.
CSkinImage* LookOf(CSkinForm& form, const CSkinCtrl* c, const char* part = nullptr) {
  // A named part comes straight from the skin; the control's own image and colour are not
  // consulted.
  if (part) return form.Skin().KindImage(part);
  if (!c->image.empty()) return form.Skin().FindImage(c->image);
  // A null result sends the callers to their plain drawing, which is how a control's own
  // background colour gets its effect.
  return c->bkColor == CLR_INVALID ? form.Skin().KindImage(SkinKindName(c->kind)) : nullptr;
}

void DrawImage(CSkinForm& form, HDC hdc, const std::string& name, const RECT& r, int state = 0) {
  CSkinImage* image = name.empty() ? nullptr : form.Skin().FindImage(name);
  if (image == nullptr) return;
  // When the picture cannot be drawn, its colour fills the area instead.
  if (!SkinDrawImage(hdc, image, state, r)) Fill(hdc, r, image->color);
}

// A glyph image centred in `r`.
bool DrawCentred(HDC hdc, CSkinImage* image, int state, const RECT& r) {
  SIZE s = SkinImageFrameSize(image);
  // A frame without width reports failure, so the caller can draw its own glyph.
  if (s.cx == 0) return false;
  // The glyph keeps its own size: one 9 wide in an area 18 wide starts (18 - 9) / 2 = 4 in. One
  // larger than the area sticks out on both sides.
  int x = r.left + (r.right - r.left - s.cx) / 2, y = r.top + (r.bottom - r.top - s.cy) / 2;
  return SkinDrawImage(hdc, image, state, RECT{x, y, x + s.cx, y + s.cy});
}

// The box is 16 pixels square at the left end, and the label takes the width that remains. `round`
// only alters the size of the fallback mark; the box itself stays square without an image.
void PaintBox(CSkinForm& form, HDC hdc, const CSkinCtrl* c, bool round) {
  int size = 16;
  // In a control from 10 to 34 the box starts at 10 + (24 - 16) / 2 = 14.
  int top = c->rect.top + (c->rect.bottom - c->rect.top - size) / 2;
  RECT box{c->rect.left, top, c->rect.left + size, top + size};
  // Frames: four states unchecked, four checked, four mixed (checks).
  int set = c->thirdState != 0 ? 2 : c->checked ? 1 : 0;
  CSkinImage* look = LookOf(form, c);
  // The frame number joins both choices: checked and hovered is 1 * 4 + 1 = 5, mixed and disabled
  // is 2 * 4 + 3 = 11. An image for this control therefore has to keep that order.
  if (!look || !SkinDrawImage(hdc, look, set * 4 + StateOf(form, c), box)) {
    Fill(hdc, box, kWhite);
    Frame(hdc, box, c->Enabled() ? kAccent : kDisabled);
    if (set != 0) {
      RECT mark = box;
      // Negative amounts shrink the box from every side. A check mark becomes 10 by 10, a radio
      // mark 8 by 8, and the mixed mark of a check a flat bar 10 by 4.
      InflateRect(&mark, round ? -4 : -3, set == 2 ? -6 : (round ? -4 : -3));
      Fill(hdc, mark, kAccent);
    }
  }
  RECT label = c->rect;
  label.left += size + 6;
  Text(hdc, c->text, label, DT_LEFT, c->Enabled() ? c->textColor : kDisabled);
}

void PaintSlider(CSkinForm& form, HDC hdc, const CSkinCtrl* c) {
  int mid = (c->rect.top + c->rect.bottom) / 2;
  RECT track{c->rect.left, mid - 2, c->rect.right, mid + 2};
  Fill(hdc, track, RGB(0xD3, 0xD9, 0xE1));
  RECT thumb = form.SliderThumb(c);
  // The finished part ends at the middle of the thumb. The thumb is painted afterwards and covers
  // that end.
  RECT done{c->rect.left, mid - 2, (thumb.left + thumb.right) / 2, mid + 2};
  Fill(hdc, done, c->Enabled() ? kAccent : kDisabled);
  CSkinImage* look = LookOf(form, c, "sliderthumb");
  if (!look || !DrawCentred(hdc, look, StateOf(form, c), thumb)) {
    Fill(hdc, thumb, c->pressed ? kPressed : kFace);
    Frame(hdc, thumb, kAccent);
  }
}

void PaintProgress(CSkinForm& form, HDC hdc, const CSkinCtrl* c) {
  CSkinImage* track = LookOf(form, c, "progresstrack");
  if (!track || !SkinDrawImage(hdc, track, 0, c->rect)) {
    Fill(hdc, c->rect, RGB(0xE7, 0xEB, 0xF0));
    Frame(hdc, c->rect, kBorder);
  }
  // At least 1, so an empty or reversed range cannot cause a division by zero below.
  int span = std::max(1, c->maximum - c->minimum);
  int w = c->rect.right - c->rect.left;
  // With a width of 200, a range of 0 to 50 and position 20, this gives 200 * 20 / 50 = 80 pixels.
  // The clamp keeps a position outside the range at an empty or a full bar. Multiplying first
  // keeps the fraction that an integer division would drop.
  int done = w * std::clamp(c->position - c->minimum, 0, span) / span;
  if (done > 0) {
    RECT fill{c->rect.left, c->rect.top, c->rect.left + done, c->rect.bottom};
    CSkinImage* look = LookOf(form, c, "progressfill");
    if (!look || !SkinDrawImage(hdc, look, 0, fill)) Fill(hdc, fill, kAccent);
  }
  if (!c->text.empty()) Text(hdc, c->text, c->rect, DT_CENTER, c->textColor);
}

// Paints only what lies beneath the rows: ground, header and selection. The rows are children, so
// SkinPaintControl draws them afterwards.
void PaintList(HDC hdc, const CSkinCtrl* c) {
  Fill(hdc, c->rect, c->bkColor == CLR_INVALID ? kWhite : c->bkColor);
  if (c->headerHeight > 0) {
    RECT head{c->rect.left, c->rect.top, c->rect.right, c->rect.top + c->headerHeight};
    Fill(hdc, head, kFace);
    int x = c->rect.left;
    for (const auto& col : c->columns) {
      RECT cell{x + 4, head.top, x + col.width, head.bottom};
      Text(hdc, col.title, cell, DT_LEFT, c->textColor);
      x += col.width;
    }
  }
  for (const auto& row : c->children) {
    // The selection goes under the row, so it shows only where the row and its cells leave their
    // background unset.
    if (row->shown && row->rowSelected) Fill(hdc, row->rect, RGB(0xD6, 0xE6, 0xFA));
  }
}

void Thumb(CSkinForm& form, HDC hdc, const RECT& r) {
  // The direction is read from the thumb's own shape; a square one counts as upright.
  bool lying = r.right - r.left > r.bottom - r.top;
  CSkinImage* look = form.Skin().KindImage(lying ? "scrollthumbh" : "scrollthumb");
  if (!look || !SkinDrawImage(hdc, look, 0, r)) Fill(hdc, r, kBorder);
}

void PaintHorizontalBar(CSkinForm& form, HDC hdc, const CSkinCtrl* c) {
  int overflow = CSkinForm::ListOverflow(c);
  if (!c->scrollBar || overflow <= 0) return;
  int width = c->rect.right - c->rect.left;
  RECT bar{c->rect.left, c->rect.bottom - 8, c->rect.right, c->rect.bottom};
  Fill(hdc, bar, kFace);
  // The thumb takes the share of the content that is in view: width 200 with 200 more hidden gives
  // 200 * 200 / 400 = 100. It is never narrower than 12.
  int thumbW = std::max(12, width * width / (width + overflow));
  // Continuing that example, scrollX 50 puts the thumb (200 - 100) * 50 / 200 = 25 from the left.
  // When scrollX equals the overflow, the thumb touches the right end.
  int left = bar.left + (width - thumbW) * c->scrollX / overflow;
  RECT thumb{left, bar.top + 1, left + thumbW, bar.bottom - 1};
  Thumb(form, hdc, thumb);
}

void PaintScrollBar(CSkinForm& form, HDC hdc, const CSkinCtrl* c) {
  // Called before the early return below, because a list may need the horizontal bar although all
  // its rows fit. The vertical bar is painted later and covers the corner they share.
  PaintHorizontalBar(form, hdc, c);
  int rows = static_cast<int>(c->children.size());
  int area = c->rect.bottom - c->rect.top - c->headerHeight;
  // Both lower limits guard divisions: a row height of 0 counts as 1, and a list too low for one
  // row still counts one as visible.
  int visible = std::max(1, area / std::max(1, c->rowHeight));
  if (!c->scrollBar || rows <= visible) return;
  RECT bar{c->rect.right - 8, c->rect.top + c->headerHeight, c->rect.right, c->rect.bottom};
  Fill(hdc, bar, kFace);
  int thumbH = std::max(12, area * visible / rows);
  // For an area of 200, 20-pixel rows and 40 rows, 10 are visible and the thumb is 50 high. With
  // topRow 15 it starts (200 - 50) * 15 / 30 = 75 below the header.
  int top = bar.top + (area - thumbH) * c->topRow / std::max(1, rows - visible);
  RECT thumb{bar.left + 1, top, bar.right - 1, top + thumbH};
  Thumb(form, hdc, thumb);
}

// Draws one control without its children. Most kinds try the skin's image first and fall back to
// plain shapes when there is none or it cannot be drawn.
void PaintSelf(CSkinForm& form, HDC hdc, CSkinCtrl* c) {
  COLORREF text = c->Enabled() ? c->textColor : kDisabled;
  switch (c->kind) {
    case SkinKind::Label:
      Fill(hdc, c->rect, c->bkColor);
      Text(hdc, c->text, c->rect, c->align, text, c->wrap);
      break;
    case SkinKind::Button:
    case SkinKind::Close: {
      CSkinImage* look = LookOf(form, c);
      if (look && SkinDrawImage(hdc, look, StateOf(form, c), c->rect)) {
        // The look is the image; a close button's cross is in it.
        if (c->kind == SkinKind::Close) break;
      } else {
        COLORREF face = c->bkColor == CLR_INVALID ? kFace : c->bkColor;
        // Pressed wins over hovered, and both win over the control's own colour.
        Fill(hdc, c->rect, c->pressed ? kPressed : c->hovered ? RGB(0xEE, 0xF3, 0xFA) : face);
        DrawImage(form, hdc, c->image, c->rect);
        Frame(hdc, c->rect, c->borderColor == CLR_INVALID ? kBorder : c->borderColor);
      }
      // A close button that has a text skips the cross and is labelled like any other button.
      if (c->kind == SkinKind::Close && c->text.empty()) {
        // Without an image: a cross drawn with lines, not a letter.
        HPEN pen = CreatePen(PS_SOLID, 1, text);
        HGDIOBJ old = SelectObject(hdc, pen);
        int cx = (c->rect.left + c->rect.right) / 2, cy = (c->rect.top + c->rect.bottom) / 2;
        // LineTo leaves out its end point, so aiming at +5 ends the stroke at +4, level with its
        // start at -4. The second pass repeats it one pixel lower to thicken the cross.
        for (int d = 0; d < 2; ++d) {
          MoveToEx(hdc, cx - 4, cy - 4 + d, nullptr);
          LineTo(hdc, cx + 5, cy + 5 + d);
          MoveToEx(hdc, cx + 4, cy - 4 + d, nullptr);
          LineTo(hdc, cx - 5, cy + 5 + d);
        }
        // The old pen has to go back first, since a pen still selected into a DC must not be
        // deleted.
        SelectObject(hdc, old);
        DeleteObject(pen);
        break;
      }
      Text(hdc, c->text, c->rect, c->align, text);
      break;
    }
    case SkinKind::Check: PaintBox(form, hdc, c, false); break;
    case SkinKind::Radio: PaintBox(form, hdc, c, true); break;
    case SkinKind::Progress: PaintProgress(form, hdc, c); break;
    case SkinKind::Calendar: SkinCalendarPaint(form, hdc, c); break;
    case SkinKind::ScrollBar: SkinScrollBarPaint(form, hdc, c); break;
    case SkinKind::Edit: {
      CSkinImage* look = LookOf(form, c);
      if (!look || !SkinDrawImage(hdc, look, StateOf(form, c), c->rect)) {
        // Without an image, a read-only edit gets the same grey ground as a disabled one.
        Fill(hdc, c->rect, c->Enabled() && !c->readOnly ? kWhite : kFace);
        Frame(hdc, c->rect, form.Focused() == c ? kAccent : kBorder);
      }
      if (c->multiLine) {
        RECT r = c->rect;
        InflateRect(&r, -6, -4);
        DrawTextA(hdc, c->text.c_str(), static_cast<int>(c->text.size()), &r, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
        break;
      }
      // The last argument is true only for a focused edit whose text can be changed.
      skinedit::Paint(form, hdc, c, text, form.Focused() == c && !c->readOnly);
      break;
    }
    case SkinKind::Combo: {
      CSkinImage* look = LookOf(form, c);
      if (!look || !SkinDrawImage(hdc, look, StateOf(form, c), c->rect)) {
        Fill(hdc, c->rect, kWhite);
        Frame(hdc, c->rect, c->dropped ? kAccent : kBorder);
      }
      RECT r = c->rect;
      r.left += 6;
      // Keeps the text, and its ellipsis, clear of the arrow's 20 pixels.
      r.right -= 20;
      Text(hdc, c->text, r, DT_LEFT, text);
      RECT arrow{c->rect.right - 20, c->rect.top, c->rect.right - 2, c->rect.bottom};
      CSkinImage* glyph = form.Skin().KindImage("comboarrow");
      if (!glyph || !DrawCentred(hdc, glyph, StateOf(form, c), arrow)) {
        // A chevron of lines, not a letter.
        HPEN pen = CreatePen(PS_SOLID, 1, text);
        HGDIOBJ old = SelectObject(hdc, pen);
        int cx = (arrow.left + arrow.right) / 2, cy = (arrow.top + arrow.bottom) / 2 - 2;
        for (int d = 0; d < 2; ++d) {
          MoveToEx(hdc, cx - 4, cy + d, nullptr);
          LineTo(hdc, cx, cy + 4 + d);
          // The end point is not drawn, so this arm stops at (cx + 4, cy), level with the start of
          // the left one.
          LineTo(hdc, cx + 5, cy - 1 + d);
        }
        SelectObject(hdc, old);
        DeleteObject(pen);
      }
      break;
    }
    case SkinKind::Slider: PaintSlider(form, hdc, c); break;
    case SkinKind::List: PaintList(hdc, c); break;
    case SkinKind::TitleBar:
      if (CSkinImage* look = LookOf(form, c); !look || !SkinDrawImage(hdc, look, 0, c->rect)) {
        Fill(hdc, c->rect, c->bkColor == CLR_INVALID ? kAccent : c->bkColor);
      }
      {
        // The title follows an icon at the bar's left end.
        RECT r = c->rect;
        r.left += 10;
        for (const auto& child : c->children) {
          // Only an image starting within 40 pixels of the left end counts as the icon; the last
          // such child decides. An icon from 8 to 24 in a bar at 0 puts the title at 30.
          if (child->kind == SkinKind::Image && child->rect.left < c->rect.left + 40) r.left = child->rect.right + 6;
        }
        Text(hdc, c->text.empty() ? form.Title() : c->text, r, DT_LEFT, c->textColor);
      }
      break;
    case SkinKind::Image:
      Fill(hdc, c->rect, c->bkColor);
      DrawImage(form, hdc, c->image, c->rect);
      break;
    case SkinKind::Row:
      if (c->groupHeader) {
        Fill(hdc, c->rect, RGB(0xEC, 0xEF, 0xF4));
        RECT r = c->rect;
        r.left += 8;
        Text(hdc, c->text, r, DT_LEFT, RGB(0x23, 0x39, 0x5B));
        Fill(hdc, RECT{c->rect.left, c->rect.bottom - 1, c->rect.right, c->rect.bottom}, kBorder);
        break;
      }
      // An ordinary row is painted like a panel: ground, image, then border on top.
      [[fallthrough]];
    case SkinKind::Panel:
    case SkinKind::Cell:
    case SkinKind::Host:
      Fill(hdc, c->rect, c->bkColor);
      DrawImage(form, hdc, c->image, c->rect);
      Frame(hdc, c->rect, c->borderColor);
      break;
  }
}

}  // namespace

// Paints a control and everything under it, parent first, so children lie on top. Hiding a control
// hides its whole subtree.
void SkinPaintControl(CSkinForm& form, HDC hdc, CSkinCtrl* c) {
  if (!c->shown) return;
  int saved = SaveDC(hdc);
  // The new clip is cut with the one already set, so a child cannot draw outside any of its
  // ancestors.
  IntersectClipRect(hdc, c->rect.left, c->rect.top, c->rect.right, c->rect.bottom);
  SelectObject(hdc, form.Skin().Font(c->font));
  SetBkMode(hdc, TRANSPARENT);
  PaintSelf(form, hdc, c);
  // Children are painted in list order; where two overlap, the later one covers the earlier.
  for (auto& child : c->children) SkinPaintControl(form, hdc, child.get());
  // The bars come after the rows, otherwise the rows would cover them.
  if (c->kind == SkinKind::List) PaintScrollBar(form, hdc, c);
  // Takes back the clip, font, text colour and background mode together, so the next sibling
  // starts from the parent's settings.
  RestoreDC(hdc, saved);
}
