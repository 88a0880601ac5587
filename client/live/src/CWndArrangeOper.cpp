/*
 * Arranges up to 25 windows in numbered cells by asking a layout table for each rectangle, then
 * moving, showing or hiding the windows to match. Changes to the area, the layout key or single
 * mode run through Relayout, which combines the cell array, the selected pointer and the table's
 * single flag. Cells hold borrowed pointers: clearing them or destroying the object leaves the
 * windows alive. DrawFrames and HitTest work from the windows' actual screen positions rather than
 * from the table.
 */
#include "live/CWndArrangeOper.h"

#include "core/ColorMgr.h"
#include "winapi/gdi.h"
#include "winapi/winuser.h"

namespace {
constexpr int kFrameColour = 13;
constexpr int kFocusColour = 14;
}  // namespace

CWndArrangeOper::CWndArrangeOper() {
  m_framePen = CreatePen(PS_SOLID, 1, CColorMgr::GetInstance()->GetColor(kFrameColour));
  m_focusPen = CreatePen(PS_SOLID, 2, CColorMgr::GetInstance()->GetColor(kFocusColour));
}

CWndArrangeOper::~CWndArrangeOper() {
  ClearCellWnds();
  DeleteObject(m_framePen);
  DeleteObject(m_focusPen);
}

int CWndArrangeOper::SetCellWnd(CWnd* wnd, int position) {
  if (position < 0 || position > 24) return 0;
  m_cells[position] = wnd;
  return 1;
}

void CWndArrangeOper::ClearCellWnds() {
  for (CWnd*& c : m_cells) c = nullptr;
  m_pSelected = nullptr;
}

int CWndArrangeOper::FindCellWnd(const CWnd* wnd) const {
  if (!wnd) return -1;
  for (int i = 0; i < 25; ++i)
    if (m_cells[i] == wnd) return i;
  return -1;
}

// Counts only the unbroken run from cell 0: with cells 0, 1 and 3 filled it returns 2. SetLayout
// therefore needs the leading cells filled without gaps.
int CWndArrangeOper::GetCellWndCount() const {
  int n = 0;
  while (n < 25 && m_cells[n]) ++n;
  return n;
}

int CWndArrangeOper::IsValidCell(int position) const {
  return position >= 0 && position < 25 && m_cells[position] ? 1 : 0;
}

// Null clears the selection; any other window must already occupy a cell.
int CWndArrangeOper::SetSelectedWnd(CWnd* wnd) {
  if (wnd && FindCellWnd(wnd) < 0) return 0;
  m_pSelected = wnd;
  return 1;
}

int CWndArrangeOper::SetLayout(uint16_t key) {
  bool restored = false;
  // Single mode ends before the keys are compared, so asking for the current key again still
  // brings the full grid back.
  if (m_table.IsSingle()) {
    m_table.ToggleSingle();
    restored = true;
  }
  if (key == m_nLayoutKey) {
    if (restored) Relayout();
    return 1;
  }
  m_nLayoutKey = key;
  int count = m_table.GetWindowCount(key);
  if (count == 0 || GetCellWndCount() < count) return 0;
  return Relayout();
}

void CWndArrangeOper::Show(CWnd* wnd, bool show) {
  if (wnd && wnd->GetSafeHwnd()) wnd->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CWndArrangeOper::Place(CWnd* wnd, int window) {
  RECT r;
  if (!wnd || !wnd->GetSafeHwnd()) return;
  // A nonzero result means the table has no rectangle for this window number, so the window is
  // hidden rather than left at its old place.
  if (m_table.GetWindowRect(m_nLayoutKey, window, r) != 0) {
    Show(wnd, false);
    return;
  }
  wnd->MoveWindow(r, TRUE);
  Show(wnd, true);
}

int CWndArrangeOper::Relayout() {
  int count = m_table.GetWindowCount(m_nLayoutKey);
  if (count < 1 || count > 25) return 0;
  int selected = FindCellWnd(m_pSelected);
  // A one-window layout shows the selected window, or cell 0 without a selection. It is placed as
  // window 0 whatever its cell, since that is the layout's only number.
  if (count == 1) {
    for (int i = 0; i < 25; ++i)
      if (m_cells[i] && i != selected) Show(m_cells[i], false);
    int shown = selected >= 0 ? selected : 0;
    if (selected >= 0) m_nSinglePos = selected;
    if (!m_cells[shown]) return 0;
    Place(m_cells[shown], 0);
    return 1;
  }
  bool single = m_table.IsSingle() != 0;
  for (int j = 0; j < count; ++j) {
    if (!m_cells[j]) continue;
    // In single mode the table answers only for window 0, so the selected window borrows that
    // number while keeping its own cell.
    if (!single)
      Place(m_cells[j], j);
    else if (j == selected)
      Place(m_cells[j], 0);
    else
      Show(m_cells[j], false);
  }
  for (int j = count; j < 25; ++j) {
    if (m_cells[j]) Show(m_cells[j], false);
  }
  return 1;
}

void CWndArrangeOper::SetArea(int left, int top, int right, int bottom) {
  // The outer frame is drawn on the unshrunk area; the table keeps its own copy, one pixel smaller
  // on each side.
  m_rawArea = RECT{left, top, right, bottom};
  m_table.SetArea(left, top, right, bottom);
  Relayout();
}

int CWndArrangeOper::ToggleSingle() {
  if (FindCellWnd(m_pSelected) < 0) return 0;
  m_table.ToggleSingle();
  Relayout();
  return 1;
}

void CWndArrangeOper::RestoreSingle() {
  if (FindCellWnd(m_pSelected) < 0 || !m_table.IsSingle()) return;
  m_table.ToggleSingle();
  Relayout();
}

RECT CWndArrangeOper::FrameRect(CWnd* wnd, HWND grid) const {
  RECT r;
  wnd->GetWindowRect(&r);
  POINT tl{r.left, r.top}, br{r.right, r.bottom};
  ScreenToClient(grid, &tl);
  ScreenToClient(grid, &br);
  return RECT{tl.x, tl.y, br.x, br.y};
}

void CWndArrangeOper::DrawFrames(HDC hdc) {
  if (!hdc) return;
  // The null brush makes Rectangle draw outlines only, leaving the interiors unpainted.
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
  HGDIOBJ oldPen = SelectObject(hdc, m_framePen);
  Rectangle(hdc, m_rawArea.left, m_rawArea.top, m_rawArea.right, m_rawArea.bottom);
  CWnd* focus = m_pSelected && m_pSelected->IsWindowVisible() ? m_pSelected : m_cells[0];
  HWND grid = 0;
  for (CWnd* c : m_cells)
    if (c && c->GetSafeHwnd()) {
      grid = ::GetParent(c->GetSafeHwnd());
      break;
    }
  for (CWnd* c : m_cells) {
    if (!c || !c->GetSafeHwnd() || !c->IsWindowVisible() || c == m_pSelected) continue;
    RECT r = FrameRect(c, grid);
    // GDI leaves out the right and bottom edges, so growing the rectangle by one pixel puts the
    // line just outside the window.
    Rectangle(hdc, r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
  }
  if (focus && focus->GetSafeHwnd()) {
    SelectObject(hdc, m_focusPen);
    RECT r = FrameRect(focus, grid);
    Rectangle(hdc, r.left - 1, r.top - 1, r.right + 2, r.bottom + 2);
  }
  // The old objects go back so that the member pens are not still selected into the DC when the
  // destructor deletes them.
  SelectObject(hdc, oldPen);
  SelectObject(hdc, oldBrush);
}

int CWndArrangeOper::HitTest(POINT screenPt) const {
  for (int i = 0; i < 25; ++i) {
    CWnd* c = m_cells[i];
    if (!c || !c->GetSafeHwnd() || !c->IsWindowVisible()) continue;
    RECT r;
    c->GetWindowRect(&r);
    if (PtInRect(&r, screenPt)) return i;
  }
  return -1;
}

int CWndArrangeOper::SwapCellWnds(int i, int j) {
  if (i == j || !IsValidCell(i) || !IsValidCell(j)) return 0;
  // Both rectangles are read before either window moves. The selection is a pointer, so it follows
  // its window to the new cell.
  RECT ri, rj;
  int hi = m_table.GetWindowRect(m_nLayoutKey, i, ri);
  int hj = m_table.GetWindowRect(m_nLayoutKey, j, rj);
  if (hj == 0) m_cells[i]->MoveWindow(rj, TRUE);
  if (hi == 0) m_cells[j]->MoveWindow(ri, TRUE);
  CWnd* t = m_cells[i];
  m_cells[i] = m_cells[j];
  m_cells[j] = t;
  return 1;
}
