/*
 * Edits a GBK string in place through two byte offsets, the caret and the anchor; the bytes
 * between them are the selection, and equal offsets mean there is none. Entry points that edit or
 * move the caret first pull both offsets back onto character starts, then change the text, then
 * set both. Key and mouse handling also adjust the sideways scroll, whereas typing and Backspace
 * leave that to a later PlaceCaretInView. Painting changes nothing in the control and applies the
 * same scroll offset to the text, the selection and the caret bar.
 */
#include "SkinEdit.h"

#include <algorithm>

#include "CSkinForm.h"
#include "SkinClipboard.h"

namespace skinedit {
namespace {

constexpr int kPadding = 4;

bool IsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Steps over one character. A lead byte that is the last byte of the text counts as a single byte,
// so the result never passes the end.
size_t Next(const std::string& s, size_t at) {
  if (at >= s.size()) return s.size();
  return std::min(s.size(), at + ((IsLead(static_cast<unsigned char>(s[at])) && at + 1 < s.size()) ? 2 : 1));
}

// The start of the character `at` falls in.
size_t Snap(const std::string& s, size_t at) {
  // The walk starts at 0 because a GBK trail byte can have the value of a lead byte, so a byte
  // alone doesn't tell where a character begins. With a two-byte character at 0, offset 1 snaps to
  // 0.
  for (size_t i = 0; i < s.size();) {
    size_t n = Next(s, i);
    if (n > at) return i;
    i = n;
  }
  return s.size();
}

// Also scans from the start, for the same reason as Snap; at offset 0 it stays at 0.
size_t Previous(const std::string& s, size_t at) {
  size_t prev = 0;
  for (size_t i = 0; i < at && i < s.size(); i = Next(s, i)) prev = i;
  return prev;
}

// The offsets may lie beyond the end or inside a character if the text changed since they were
// set. Without this, erase and substr could throw or cut a character in half.
void Normalise(CSkinCtrl* e) {
  e->caret = Snap(e->text, std::min(e->caret, e->text.size()));
  e->anchor = Snap(e->text, std::min(e->anchor, e->text.size()));
}

bool HasSelection(const CSkinCtrl* e) { return e->caret != e->anchor; }

void DeleteSelection(CSkinCtrl* e) {
  size_t from = std::min(e->caret, e->anchor), to = std::max(e->caret, e->anchor);
  e->text.erase(from, to - from);
  e->caret = e->anchor = from;
}

std::string Selected(const CSkinCtrl* e) {
  size_t from = std::min(e->caret, e->anchor), to = std::max(e->caret, e->anchor);
  return e->text.substr(from, to - from);
}

// Width in pixels of the first `bytes` bytes of the text in the edit's font.
int Width(CSkinForm& form, const CSkinCtrl* e, size_t bytes) {
  // Measures on a temporary memory DC, so it needs no paint DC. The old font is selected back
  // before the DC is deleted, because the edit's font must not stay selected in it.
  if (bytes == 0) return 0;
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, form.Skin().Font(e->font));
  SIZE size{};
  GetTextExtentPoint32A(dc, e->text.c_str(), static_cast<int>(bytes), &size);
  SelectObject(dc, old);
  DeleteDC(dc);
  return size.cx;
}

// Scrolls the text so the caret stays inside the box.
void KeepCaretInView(CSkinForm& form, CSkinCtrl* e) {
  RECT area = TextArea(e);
  // One pixel is held back so that the one-pixel caret bar still fits when the caret stands at the
  // right edge.
  int width = std::max(1, static_cast<int>(area.right - area.left) - 1);
  int x = Width(form, e, e->caret);
  if (x - e->textScroll > width) e->textScroll = x - width;
  // Moving left past the edge jumps back by a third of the width to show some text before the
  // caret: width 90, scroll 100 and caret at 60 give a scroll of 30.
  if (x < e->textScroll) e->textScroll = std::max(0, x - width / 3);
  int all = Width(form, e, e->text.size());
  // After deletions the text may be shorter than the scroll allows; this removes the empty space
  // at the right and returns to 0 when everything fits.
  e->textScroll = std::clamp(e->textScroll, 0, std::max(0, all - width));
}

bool AllDigits(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool Paste(CSkinCtrl* e) {
  std::string clip = SkinClipboard_GetText();
  // A pasted line ends at its line break, as in a one-line box.
  clip = clip.substr(0, clip.find_first_of("\r\n"));
  if (clip.empty() || (e->digitsOnly && !AllDigits(clip))) return false;
  // The selection goes first so that its bytes count as free room. If nothing then fits, the
  // result is false although the text has changed, which is why OnKey compares the whole text
  // instead of using this result.
  DeleteSelection(e);
  if (e->maxLength > 0) {
    size_t room = e->text.size() < size_t(e->maxLength) ? size_t(e->maxLength) - e->text.size() : 0;
    // Cuts at a whole character: with room for 3 bytes, two double-byte characters are shortened
    // to the first one.
    clip = clip.substr(0, Snap(clip, room));
  }
  e->text.insert(e->caret, clip);
  e->caret = e->anchor = e->caret + clip.size();
  return !clip.empty();
}

}  // namespace

RECT TextArea(const CSkinCtrl* e) {
  RECT r = e->rect;
  InflateRect(&r, -kPadding, -1);
  return r;
}

bool Insert(CSkinCtrl* e, const std::string& gbk) {
  Normalise(e);
  if (e->readOnly) return false;
  bool digit = gbk.size() == 1 && gbk[0] >= '0' && gbk[0] <= '9';
  // Typing replaces the selection, so its bytes don't count against the limit: 5 bytes with 2
  // selected and a limit of 5 accept one more, since 5 - 2 + 1 is 4.
  size_t freed = std::max(e->caret, e->anchor) - std::min(e->caret, e->anchor);
  if ((e->digitsOnly && !digit) ||
      (e->maxLength > 0 && e->text.size() - freed + gbk.size() > static_cast<size_t>(e->maxLength))) {
    return false;
  }
  DeleteSelection(e);
  e->text.insert(e->caret, gbk);
  e->caret = e->anchor = e->caret + gbk.size();
  return true;
}

void Backspace(CSkinCtrl* e) {
  Normalise(e);
  if (e->readOnly) return;
  if (HasSelection(e)) {
    DeleteSelection(e);
  } else if (e->caret > 0) {
    size_t from = Previous(e->text, e->caret);
    e->text.erase(from, e->caret - from);
    e->caret = e->anchor = from;
  }
}

// Each case picks a target offset, and the common end moves the caret there, dragging the anchor
// along unless shift is set. Some cases override shift to get the selection they need. `changed`
// is written only at that common end; an unused key, or Delete in a read-only edit, returns
// without touching it.
bool OnKey(CSkinForm& form, CSkinCtrl* e, int vk, bool* changed) {
  Normalise(e);
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  std::string before = e->text;
  size_t to = e->caret;
  switch (vk) {
    // Without Shift an arrow first collapses a selection to its edge on that side and moves no
    // further.
    case VK_LEFT: to = (HasSelection(e) && !shift) ? std::min(e->caret, e->anchor) : Previous(e->text, e->caret); break;
    case VK_RIGHT: to = (HasSelection(e) && !shift) ? std::max(e->caret, e->anchor) : Next(e->text, e->caret); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = e->text.size(); break;
    case VK_DELETE:
      if (e->readOnly) return true;
      // With no selection, the next character is selected and removed. At the end of the text both
      // offsets are equal and nothing is erased.
      if (!HasSelection(e)) e->anchor = Next(e->text, e->caret);
      DeleteSelection(e);
      to = e->caret;
      shift = false;
      break;
    case 'A':
      if (!ctrl) return false;
      e->anchor = 0;
      to = e->text.size();
      // Keeps the common end from moving the anchor, which must stay at 0 for everything to be
      // selected.
      shift = true;
      break;
    case 'C':
    case 'X':
      if (!ctrl) return false;
      if (HasSelection(e)) SkinClipboard_SetText(Selected(e));
      if (vk == 'X' && !e->readOnly) DeleteSelection(e);
      to = e->caret;
      // After a copy the selection stays; after a cut there is none left to keep.
      shift = HasSelection(e);
      break;
    case 'V':
      if (!ctrl) return false;
      if (!e->readOnly) Paste(e);
      to = e->caret;
      shift = false;
      break;
    default: return false;
  }
  e->caret = to;
  if (!shift) e->anchor = to;
  KeepCaretInView(form, e);
  *changed = e->text != before;
  return true;
}

void PlaceCaret(CSkinForm& form, CSkinCtrl* e, int x, bool extend) {
  Normalise(e);
  RECT area = TextArea(e);
  int target = x - area.left + e->textScroll;
  size_t best = 0;
  // Finds the first character boundary at or right of the target, then takes the one before it if
  // that is nearer. With boundaries at 10 and 20, a target of 13 gives 10, and 15 gives 20. Next
  // returns the size again at the end of the text, so the break there is what ends the loop.
  for (size_t i = 0; i <= e->text.size(); i = Next(e->text, i)) {
    int w = Width(form, e, i);
    best = i;
    if (w >= target) {
      size_t prev = i == 0 ? 0 : Previous(e->text, i);
      if (i > 0 && target - Width(form, e, prev) < w - target) best = prev;
      break;
    }
    if (i == e->text.size()) break;
  }
  e->caret = best;
  if (!extend) e->anchor = best;
  KeepCaretInView(form, e);
}

void PlaceCaretInView(CSkinForm& form, CSkinCtrl* e) {
  Normalise(e);
  KeepCaretInView(form, e);
}

// The scroll returns to 0, so a long new text shows its beginning although the caret is at its
// end, until something brings the caret into view.
void TextReplaced(CSkinCtrl* e) {
  e->caret = e->anchor = e->text.size();
  e->textScroll = 0;
}

void Paint(CSkinForm& form, HDC hdc, const CSkinCtrl* e, COLORREF textColor, bool focused) {
  RECT area = TextArea(e);
  // The saved state undoes the clipping, text colour and background mode set here. No font is
  // selected into `hdc`, so the caller must already have selected the edit's own font, or the text
  // won't line up with the widths measured by Width.
  int saved = SaveDC(hdc);
  IntersectClipRect(hdc, area.left, area.top, area.right, area.bottom);
  SIZE line{};
  GetTextExtentPoint32A(hdc, "Ag", 2, &line);
  int y = area.top + (area.bottom - area.top - line.cy) / 2;
  int x0 = area.left - e->textScroll;
  // The edit is const here, so the offsets are limited in local copies instead of through
  // Normalise.
  size_t caret = std::min(e->caret, e->text.size()), anchor = std::min(e->anchor, e->text.size());
  if (focused && caret != anchor) {
    int a = Width(form, e, std::min(caret, anchor)), b = Width(form, e, std::max(caret, anchor));
    RECT sel{x0 + a, y, x0 + b, y + line.cy};
    HBRUSH brush = CreateSolidBrush(RGB(0xB5, 0xD3, 0xF7));
    FillRect(hdc, &sel, brush);
    DeleteObject(brush);
  }
  SetTextColor(hdc, textColor);
  SetBkMode(hdc, TRANSPARENT);
  TextOutA(hdc, x0, y, e->text.c_str(), static_cast<int>(e->text.size()));
  if (focused) {
    int cx = x0 + Width(form, e, caret);
    RECT bar{cx, y, cx + 1, y + line.cy};
    HBRUSH brush = CreateSolidBrush(RGB(0x20, 0x20, 0x20));
    FillRect(hdc, &bar, brush);
    DeleteObject(brush);
  }
  RestoreDC(hdc, saved);
}

}  // namespace skinedit
