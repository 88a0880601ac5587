// Cells, geometry and mouse handling of a cruise window; its painting is in
// CCruiseWndPaint.cpp.
#include "CCruiseWnd.h"

#include <algorithm>

#include "CLayoutWnd.h"
#include "LayoutSettings.h"
#include "LayoutVariant.h"
#include "CToolbar.h"
#include "StateTip.h"
#include "codepage/codepage.h"

namespace {

// The cell last pressed in any cruise window while its layout swapped.
int g_dragSourceCell = -1;

// Side of the close box in pixels. HitFrame sets it 4 pixels in from the top right corner, so in a
// client 300 wide it starts at 280 and x from 281 to 295 hits it.
constexpr int kCloseSize = 16;

std::wstring Wide(const std::string& text) { return codepage::ToWide(text, codepage::CP_ACP); }

// Mouse coordinates are signed 16-bit halves. While the window holds the capture the pointer can
// be left of it or above it, and 0xFFFF must then read as -1 and not as 65535.
int SignedLow(LPARAM l) { return static_cast<int16_t>(l & 0xFFFF); }
int SignedHigh(LPARAM l) { return static_cast<int16_t>((l >> 16) & 0xFFFF); }

// The right and bottom edges are left out, so a point on the border shared by two cells belongs to
// one of them, and an empty rectangle contains no point.
bool InHalfOpen(const RECT& r, int x, int y) { return r.left <= x && x < r.right && r.top <= y && y < r.bottom; }

// One edge against the spans of a row or column of the grid: the nearer
// boundary when it lies closer than the snap distance.
int SnapEdge(int edge, int span, int count, int end, int distance) {
  // With span 200, count 3 and distance 25, an edge at 210 snaps to 200 and one at 390 to 400,
  // while 300 stays because both boundaries are equally far.
  for (int i = 0; i < count; ++i) {
    const int c0 = i * span;
    // The last span runs to the given end and so takes the pixels that the division into equal
    // spans left over.
    const int c1 = (i == count - 1) ? end : (i + 1) * span;
    // An edge already on a boundary lies strictly inside no span and comes back unchanged.
    if (!(c0 < edge && edge < c1)) continue;
    const int dl = edge - c0;
    const int dr = c1 - edge;
    if (dl < dr && dl < distance) return c0;
    if (dr < dl && dr < distance) return c1;
  }
  return edge;
}

}  // namespace

// Builds the child window and its two tips, then records where it lies in the area. A null layout
// or a failed window creation gives false.
bool CCruiseWnd::Create(CLayoutWnd* layout, int key, const RECT& initial, const RECT& area) {
  if (layout == nullptr) return false;
  m_layout = layout;
  m_layoutHwnd = layout->GetHWND();
  m_key = key;
  if (CWndBase::Create(m_layoutHwnd, "", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, initial) == 0) return false;
  BringToTop();
  m_iconTip.Create(m_hWnd);
  m_textTip.Create(m_hWnd);
  m_area = area;
  // Must come last: it needs the created window, the layout handle and the area just stored.
  UpdateRelativeRect();
  return true;
}

bool CCruiseWnd::IsValidSplit(int count, int rows, int cols) {
  // Bounding rows and columns singly first keeps the product below from overflowing.
  if (rows < 1 || cols < 1 || rows > kCruiseMaxCells || cols > kCruiseMaxCells) return false;
  if (rows * cols > kCruiseMaxCells) return false;
  // A count below rows x cols is allowed: 7 cells in a 3 x 3 grid leave its last two places empty.
  return count >= 1 && count <= rows * cols;
}

// A refused split leaves the present cells untouched. An accepted one clears the id of every slot,
// so the lookups by id find nothing until SetCellId has given the new ids.
bool CCruiseWnd::ResetSplit(int count, int rows, int cols) {
  if (!IsValidSplit(count, rows, cols)) return false;
  m_cellCount = count;
  m_rows = rows;
  m_cols = cols;
  for (CruiseCell& c : m_cells) {
    c.id = c.bindId = c.areaId = c.cycleNumber = c.alarm = -1;
    c.state = 1;
    c.keywordsFlag = 0;
    c.rect = RECT{0, 0, 0, 0};
  }
  // The selection is held as position + 1, so this is the first cell; SelectCell and OnLButtonDown
  // count the same way.
  m_selectedCell = 1;
  LayoutCells();
  return true;
}

// Takes a position from 0, unlike the setters below, which take the id stored here. A position
// outside the array is ignored.
void CCruiseWnd::SetCellId(int pos, int id) {
  if (pos >= 0 && pos < kCruiseMaxCells) m_cells[pos].id = id;
}
int CCruiseWnd::GetCellId(int pos) const { return (pos >= 0 && pos < kCruiseMaxCells) ? m_cells[pos].id : -1; }

// Searches all slots, including those beyond the cell count, and returns the first match if an id
// occurs twice. The pointer refers into m_cells.
CruiseCell* CCruiseWnd::Find(int id) {
  // Unused slots carry -1, so without this test a search for -1 would return one of them as a real
  // cell.
  if (id < 0) return nullptr;
  for (CruiseCell& c : m_cells) {
    if (c.id == id) return &c;
  }
  return nullptr;
}
// Shares the search above. The cast is harmless since that search changes nothing and its result
// is handed out as const.
const CruiseCell* CCruiseWnd::Find(int id) const { return const_cast<CCruiseWnd*>(this)->Find(id); }

int CCruiseWnd::GetBindId(int cell) const {
  const CruiseCell* c = Find(cell);
  return c ? c->bindId : -1;
}
void CCruiseWnd::SetBindId(int cell, int bindId) {
  if (CruiseCell* c = Find(cell)) c->bindId = bindId;
}
// Returns the cell's id, not its position. Slots without an id are passed over, so asking for -1
// yields the first real cell that has no binding.
int CCruiseWnd::FindCellByBindId(int bindId) const {
  for (const CruiseCell& c : m_cells) {
    if (c.id >= 0 && c.bindId == bindId) return c.id;
  }
  return -1;
}
void CCruiseWnd::SetAreaId(int cell, int areaId) {
  if (CruiseCell* c = Find(cell)) c->areaId = areaId;
}
int CCruiseWnd::GetAreaId(int cell) const {
  const CruiseCell* c = Find(cell);
  return c ? c->areaId : -1;
}
void CCruiseWnd::SetCycleNumber(int cell, int number) {
  if (CruiseCell* c = Find(cell)) c->cycleNumber = number;
}
int CCruiseWnd::GetCycleNumber(int cell) const {
  const CruiseCell* c = Find(cell);
  return c ? c->cycleNumber : -1;
}
void CCruiseWnd::SetAllCycleNumbers(int number) {
  for (CruiseCell& c : m_cells) c.cycleNumber = number;
}
// Stores the values at once, but the reaction in OnCellStateChanged runs later, when the posted
// message reaches HandleMessage. An unknown cell posts nothing.
void CCruiseWnd::SetState(int cell, int state, int alarm) {
  CruiseCell* c = Find(cell);
  if (c == nullptr) return;
  c->state = state;
  c->alarm = alarm;
  PostMessageA(WM_LAYOUT_STATE_CHANGED, static_cast<WPARAM>(cell), state);
  Invalidate();
}
int CCruiseWnd::GetState(int cell) const {
  const CruiseCell* c = Find(cell);
  // An unknown cell reads as state 1, the value ResetSplit gives a fresh cell.
  return c ? c->state : 1;
}
int CCruiseWnd::GetAlarm(int cell) const {
  const CruiseCell* c = Find(cell);
  return c ? c->alarm : -1;
}
// Keeps the text twice: as given for GetAlarmKeywords and wide for the tips. The flag is raised
// even when the keywords are empty, and UpdateTips passes it on to the choice of tip.
void CCruiseWnd::SetAlarmKeywords(int cell, const std::string& keywords) {
  CruiseCell* c = Find(cell);
  if (c == nullptr) return;
  c->keywordsFlag = 1;
  c->alarmKeywordsMb = keywords;
  c->alarmKeywords = Wide(keywords);
  Invalidate();
}
std::string CCruiseWnd::GetAlarmKeywords(int cell) const {
  const CruiseCell* c = Find(cell);
  return c ? c->alarmKeywordsMb : std::string();
}
void CCruiseWnd::SetTexts(int cell, const std::string& first, const std::string& second) {
  CruiseCell* c = Find(cell);
  if (c == nullptr) return;
  c->firstText = Wide(first);
  c->secondText = Wide(second);
  Invalidate();
}
std::wstring CCruiseWnd::GetFirstText(int cell) const {
  const CruiseCell* c = Find(cell);
  return c ? c->firstText : std::wstring();
}
// Asks for no repaint itself. In SwapCellWith the SetState calls have already requested one for
// both windows.
void CCruiseWnd::SetFirstText(int cell, const std::wstring& text) {
  if (CruiseCell* c = Find(cell)) c->firstText = text;
}
void CCruiseWnd::SetName(int cell, const std::string& name) {
  CruiseCell* c = Find(cell);
  if (c == nullptr) return;
  c->name = Wide(name);
  Invalidate();
}
void CCruiseWnd::SelectCell(int cell) {
  for (int pos = 0; pos < kCruiseMaxCells; ++pos) {
    // The test for a negative id keeps -1 from selecting an unused slot. An unknown id leaves the
    // selection as it was.
    if (m_cells[pos].id == cell && cell >= 0) m_selectedCell = pos + 1;
  }
}
void CCruiseWnd::SetSelected(bool on) {
  if (m_selected != on && m_hWnd) Invalidate();
  m_selected = on;
}

// Exchanges binding, state with alarm, and first text; area id, cycle number, second text,
// keywords and name stay with their cells. An id unknown on one side gives the other side the
// defaults: binding -1, state 1, alarm -1 and an empty text.
bool CCruiseWnd::SwapCellWith(int cell, CCruiseWnd* other, int otherCell) {
  if (other == nullptr) return false;
  // Cells of one and the same window are not exchanged, yet the call counts as done.
  if (other == this) return true;
  // Each value of this side is saved before it is overwritten, as the other side needs it
  // afterwards.
  const int bind = GetBindId(cell);
  SetBindId(cell, other->GetBindId(otherCell));
  other->SetBindId(otherCell, bind);
  const int state = GetState(cell);
  const int alarm = GetAlarm(cell);
  SetState(cell, other->GetState(otherCell), other->GetAlarm(otherCell));
  other->SetState(otherCell, state, alarm);
  const std::wstring text = GetFirstText(cell);
  SetFirstText(cell, other->GetFirstText(otherCell));
  other->SetFirstText(otherCell, text);
  return true;
}

// Fills the grid row by row from the client size. The divisions rely on rows and columns of at
// least 1, which the initial values and IsValidSplit ensure.
void CCruiseWnd::LayoutCells() {
  RECT client{0, 0, 0, 0};
  if (m_hWnd) GetClientRect(client);
  // Client left and top are 0, so the sums are the width and the height.
  const int cellW = (client.left + client.right) / m_cols;
  const int cellH = (client.top + client.bottom) / m_rows;
  for (int pos = 0; pos < kCruiseMaxCells; ++pos) {
    CruiseCell& c = m_cells[pos];
    if (pos >= m_cellCount) {
      c.rect = RECT{0, 0, 0, 0};
      continue;
    }
    // With 3 columns, position 4 falls in row 1, column 1.
    const int r = pos / m_cols;
    const int col = pos % m_cols;
    c.rect.left = col * cellW;
    c.rect.top = r * cellH;
    // The last column and row reach the client edge, so no strip is left without a cell: 100
    // pixels in 3 columns give 0 to 33, 33 to 66 and 66 to 100.
    c.rect.right = (col == m_cols - 1) ? client.right : c.rect.left + cellW;
    c.rect.bottom = (r == m_rows - 1) ? client.bottom : c.rect.top + cellH;
  }
}

// The window's rectangle in the layout's client coordinates, the system that m_area and m_drag
// use. The two corners are converted one by one as points.
RECT CCruiseWnd::WindowRectInLayout() const {
  RECT r{0, 0, 0, 0};
  GetWindowRect(r);
  ::ScreenToClient(m_layoutHwnd, reinterpret_cast<POINT*>(&r.left));
  ::ScreenToClient(m_layoutHwnd, reinterpret_cast<POINT*>(&r.right));
  return r;
}

// Stores the place as fractions of the area, so that ApplyRelativeRect can restore it after the
// area changes. A window from 250 to 750 in an area from 0 to 1000 gets left 0.25 and width 0.5.
void CCruiseWnd::UpdateRelativeRect() {
  const double aw = m_area.right - m_area.left;
  const double ah = m_area.bottom - m_area.top;
  // An area without width or height would divide by zero; the former fractions are kept instead.
  if (m_layoutHwnd == 0 || aw == 0 || ah == 0) return;
  const RECT r = WindowRectInLayout();
  m_relative.left = std::max(0.0, (r.left - m_area.left) / aw);
  m_relative.top = std::max(0.0, (r.top - m_area.top) / ah);
  m_relative.width = std::clamp((r.right - r.left) / aw, 0.0, 1.0);
  m_relative.height = std::clamp((r.bottom - r.top) / ah, 0.0, 1.0);
}

// The reverse of UpdateRelativeRect. SetAreaRect and SetRelativeRect merely store values, so this
// call is what moves the window after them.
void CCruiseWnd::ApplyRelativeRect() {
  // A zero width or height means that no usable place is recorded, and the window stays where it
  // is.
  if (m_relative.width == 0.0 || m_relative.height == 0.0) return;
  const int aw = m_area.right - m_area.left;
  const int ah = m_area.bottom - m_area.top;
  MoveWindow(static_cast<int>(aw * m_relative.left) + m_area.left, static_cast<int>(ah * m_relative.top) + m_area.top,
             static_cast<int>(m_relative.width * aw), static_cast<int>(m_relative.height * ah), TRUE);
  LayoutCells();
  Invalidate();
}

// An empty rectangle means that there is no drag to show: a press and FinishDrag both zero m_drag,
// and TrackTo fills it.
bool CCruiseWnd::GetDragRect(RECT& out) const {
  if (m_drag.right == m_drag.left || m_drag.bottom == m_drag.top) return false;
  out = m_drag;
  return true;
}

bool CCruiseWnd::GetDragRelativeRect(CruiseWndPos& out) const {
  const double aw = m_area.right - m_area.left;
  const double ah = m_area.bottom - m_area.top;
  if (aw == 0 || ah == 0) return false;
  if (m_drag.right == m_drag.left || m_drag.bottom == m_drag.top) return false;
  // A drag that begins left of or above the area has no valid fractions and is refused. Beyond the
  // right or bottom edge there is no such test, so left + width may exceed 1.
  if (m_drag.left < m_area.left || m_drag.top < m_area.top) return false;
  out.left = (m_drag.left - m_area.left) / aw;
  out.top = (m_drag.top - m_area.top) / ah;
  out.width = (m_drag.right - m_drag.left) / aw;
  out.height = (m_drag.bottom - m_drag.top) / ah;
  return true;
}

// Pulls the drag rectangle to the lines of a rows x cols grid, within an eighth of a cell. Without
// keepSize each edge moves alone and the size may change.
void CCruiseWnd::SnapDragRect(int rows, int cols, bool keepSize) {
  if (rows < 1 || cols < 1) return;
  const int cellW = (m_area.right - m_area.left) / cols;
  const int cellH = (m_area.bottom - m_area.top) / rows;
  const int w = m_drag.right - m_drag.left;
  const int h = m_drag.bottom - m_drag.top;
  m_drag.left = SnapEdge(m_drag.left, cellW, cols, m_area.right, cellW / 8);
  if (keepSize) m_drag.right = m_drag.left + w;
  // With keepSize the later edge wins. In cells 200 wide, a rectangle from 210 to 400 less 10
  // first moves to 200 and 390; then its right edge snaps to 400 and its left returns to 210.
  m_drag.right = SnapEdge(m_drag.right, cellW, cols, m_area.right, cellW / 8);
  if (keepSize) m_drag.left = m_drag.right - w;
  m_drag.top = SnapEdge(m_drag.top, cellH, rows, m_area.bottom, cellH / 8);
  if (keepSize) m_drag.bottom = m_drag.top + h;
  m_drag.bottom = SnapEdge(m_drag.bottom, cellH, rows, m_area.bottom, cellH / 8);
  if (keepSize) m_drag.top = m_drag.bottom - h;
}

// Gives the cell's id. A cell that has no id yet answers -1, just like a point outside the grid.
int CCruiseWnd::CellAtClient(int x, int y) const {
  for (int pos = 0; pos < m_cellCount; ++pos) {
    if (InHalfOpen(m_cells[pos].rect, x, y)) return m_cells[pos].id;
  }
  return -1;
}

int CCruiseWnd::CellAtScreenPoint(int x, int y) const {
  if (m_hWnd == 0) return -1;
  POINT p{x, y};
  ScreenToClient(p);
  return CellAtClient(p.x, p.y);
}

void CCruiseWnd::BringToTop() { SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// The source is shared by all cruise windows, so a release in one can be compared with a press in
// another. It is -1 until a first press in swap mode.
int CCruiseWnd::GetDragSourceCell() { return g_dragSourceCell; }

// By the tests below, 1 is the top edge, 2 bottom, 3 left, 4 right, 5 top left, 6 bottom left, 7
// top right and 8 bottom right. In a client of 300 x 200, (2, 100) gives 3, (2, 2) gives 5 and
// (150, 10) gives 9.
int CCruiseWnd::HitFrame(int x, int y) const {
  RECT c{0, 0, 0, 0};
  GetClientRect(c);
  const int L = c.left, T = c.top, R = c.right, B = c.bottom;
  if (x < L || x > R || y < T || y > B) return -1;
  const int closeX = R - kCloseSize - 4, closeY = T + 4;
  // Tested before the caption, which encloses the box and would otherwise claim the point as 9.
  if (closeX < x && x < closeX + kCloseSize && closeY < y && y < closeY + kCloseSize) return 10;
  if (L + kFrameBorder < x && x < R - kFrameBorder && T + kFrameBorder < y && y < B - kFrameBorder) {
    return y < T + kCaptionHeight ? 9 : 0;
  }
  if (x <= L + kFrameBorder) return y <= T + kFrameBorder ? 5 : (y >= B - kFrameBorder ? 6 : 3);
  if (x >= R - kFrameBorder) return y <= T + kFrameBorder ? 7 : (y >= B - kFrameBorder ? 8 : 4);
  if (y <= T + kFrameBorder) return 1;
  if (y >= B - kFrameBorder) return 2;
  return 0;
}

void CCruiseWnd::PostCell(UINT message, int cell) {
#ifdef LAYOUT_EARLIER_BUILD
  // The layout window reads key and index from the window itself.
  (void)cell;
  ::PostMessageA(m_layoutHwnd, message, reinterpret_cast<WPARAM>(this), 0);
  return;
#endif
  // The record travels as the message's LPARAM and belongs to the receiver once the post succeeds;
  // only a failed post leaves it to be freed here.
  auto* record = new LayoutNotifyRecord{0, cell};
  if (!::PostMessageA(m_layoutHwnd, message, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(record))) {
    delete record;
  }
}

void CCruiseWnd::OnLButtonDown(int x, int y) {
  const int cell = CellAtClient(x, y);
  if (cell < 0) return;
  // Noted before the disabled test, so the last hit follows presses on disabled cells as well.
  m_lastHit = cell;
  if (Find(cell)->IsDisabled()) return;
  if (m_layout->GetModel().GetOperMode() == CLayoutData::kSwapMode) g_dragSourceCell = cell;
  const int hit = HitFrame(x, y);
  if (hit == 10) {
    ::PostMessageA(m_layoutHwnd, WM_LAYOUT_CRUISE_CLOSE, reinterpret_cast<WPARAM>(this), 0);
    // The earlier window goes on to take the pointer, so that a close the
    // owner refuses still ends in a release of its own.
    if (!LayoutVariant::kEarlier) return;
  }
  // The capture brings the release here even when it happens outside the window, and OnLButtonUp
  // checks it before it considers a swap.
  SetCapture(m_hWnd);
  m_pressed = true;
  if (!m_editable) return;
  for (int pos = 0; pos < m_cellCount; ++pos) {
    if (m_cells[pos].id == cell) m_selectedCell = pos + 1;
  }
  m_press = m_last = POINT{x, y};
  // Starts empty, so a release without movement finds no rectangle to apply.
  m_drag = RECT{0, 0, 0, 0};
  // The hit code decides the gesture for the whole press: 9 moves, 1 to 8 resize, and 0 does
  // neither.
  m_moving = hit == 9;
  m_resizing = hit >= 1 && hit <= 8;
  m_resizeCode = m_resizing ? hit : -1;
#ifndef LAYOUT_EARLIER_BUILD
  if (hit == 0 && m_mergeMode) {
    // The capture must go before the press is handed on, or later mouse messages would still come
    // to this window instead of the layout.
    ReleaseCapture();
    m_pressed = false;
    if (m_area.right > m_area.left && m_area.bottom > m_area.top) {
      // The layout window reads the point as its own client point: the
      // press in layout coordinates, wherever the area lies.
      const RECT me = WindowRectInLayout();
      ::PostMessageA(m_layoutHwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(me.left + x, me.top + y));
    }
  }
#endif
}

// Works out the drag rectangle afresh from the unmoved window and the total distance since the
// press, so no error builds up. The window itself changes place in FinishDrag.
void CCruiseWnd::TrackTo(int x, int y) {
  const int dx = x - m_press.x;
  const int dy = y - m_press.y;
  if (dx == 0 && dy == 0) return;
  const RECT me = WindowRectInLayout();
  const int px = me.left, py = me.top, w = me.right - me.left, h = me.bottom - me.top;
  RECT d{px, py, px + w, py + h};
  if (m_moving) {
    d = RECT{px + dx, py + dy, px + dx + w, py + dy + h};
  } else {
    const int code = m_resizeCode;
    // Corner codes appear in two of these tests, one for each edge they move. For code 3, a window
    // from 100 to 300 dragged by 30 becomes 130 to 300.
    if (code == 3 || code == 5 || code == 6) d.left = px + dx;
    if (code == 4 || code == 7 || code == 8) d.right = px + w + dx;
    if (code == 1 || code == 5 || code == 7) d.top = py + dy;
    if (code == 2 || code == 6 || code == 8) d.bottom = py + h + dy;
    // A resize past the opposite edge leaves a window of no size, not one
    // of negative size.
    d.right = std::max(d.right, d.left);
    // A bottom edge dragged up by 180 from 150, with the top at 50, would land at -30 and is held
    // at 50. FinishDrag rejects the empty result.
    d.bottom = std::max(d.bottom, d.top);
  }
  m_drag = d;
  InvalidateRect(m_layoutHwnd, nullptr, TRUE);
}

// The cursor tells what a press would do: size along an edge or corner,
// move by the caption, click the close box.
void CCruiseWnd::UpdateCursor(int hit) {
  LPCSTR shape = nullptr;
  switch (hit) {
    case 1: case 2: shape = IDC_SIZENS; break;
    case 3: case 4: shape = IDC_SIZEWE; break;
    case 5: case 8: shape = IDC_SIZENWSE; break;
    case 6: case 7: shape = IDC_SIZENESW; break;
    case 9: shape = IDC_SIZEALL; break;
    case 10: shape = IDC_ARROW; break;
    default:
      // During a resize the pointer may run off the frame; the sizing cursor set before then
      // stays.
      if (m_resizing) return;
      shape = m_moving ? IDC_SIZEALL : IDC_ARROW;
      break;
  }
  // These are shared system cursors, which need no freeing.
  SetCursor(LoadCursorA(0, shape));
}

// The icon tip and the text tip of a usable cell under the point.
void CCruiseWnd::UpdateTips(int x, int y) {
  // A point outside the cells gives -1, for which Find returns null, so both tips are hidden there
  // too.
  const CruiseCell* c = Find(CellAtClient(x, y));
  if (c == nullptr || c->IsDisabled()) {
    m_iconTip.Hide();
    m_textTip.Hide();
    return;
  }
  LayoutWndInfo cell;
  cell.state = c->state;
  cell.alarm = c->alarm;
  cell.alarmKeywords = c->alarmKeywords;
  bool isKey = true;
  const std::string tip = StateTip::Select(cell, c->rect, x, y, c->keywordsFlag ? 1 : 0,
                                           LayoutSettings::AlarmLevelNames(), isKey, true);
  m_iconTip.ShowStateText(tip, isKey, m_hWnd, x, y);
  if (!m_layout->ShowFlags().texts || (c->firstText.empty() && c->secondText.empty())) {
    m_textTip.Hide();
    return;
  }
  // The second text takes precedence; the first is shown when the second is empty.
  m_textTip.ShowOverText(c->secondText.empty() ? c->firstText : c->secondText, c->rect, m_hWnd, x, y);
}

void CCruiseWnd::OnMouseMove(int x, int y) {
  // Windows drops the tracking request once it has reported the hover or leave, so it is renewed
  // on each move. The hover time is 50 milliseconds.
  TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, m_hWnd, 50};
  TrackMouseEvent(&track);
  m_last = POINT{x, y};
  UpdateTips(x, y);
  // Tips work in a locked window too; the cursor shapes and dragging do not.
  if (!m_editable) return;
  UpdateCursor(HitFrame(x, y));
  if (!m_pressed || (!m_moving && !m_resizing)) return;
  TrackTo(x, y);
}

// Moves the rectangle without changing its size: in an area from 0 to 100, -20 to 60 becomes 0 to
// 80. One larger than the area ends flush right and bottom but sticks out left or top, and fails
// the inside test in FinishDrag.
void CCruiseWnd::ShiftDragRectIntoArea() {
  if (m_drag.left < m_area.left) OffsetRect(&m_drag, m_area.left - m_drag.left, 0);
  if (m_drag.top < m_area.top) OffsetRect(&m_drag, 0, m_area.top - m_drag.top);
  if (m_drag.right > m_area.right) OffsetRect(&m_drag, m_area.right - m_drag.right, 0);
  if (m_drag.bottom > m_area.bottom) OffsetRect(&m_drag, 0, m_area.bottom - m_drag.bottom);
}

void CCruiseWnd::FinishDrag(int x, int y) {
  bool notify = true;
  // Copied because the flags are cleared before any message goes out.
  const bool moved = m_moving;
  const bool dragged = m_moving || m_resizing;
  m_moving = m_resizing = false;
  if (m_editable && dragged && (x != m_press.x || y != m_press.y) && m_drag.right > m_drag.left &&
      m_drag.bottom > m_drag.top) {
    if (!LayoutVariant::kCruiseKeepsPlace) ShiftDragRectIntoArea();
    const bool inside = m_area.left <= m_drag.left && m_drag.right <= m_area.right && m_area.top <= m_drag.top &&
                        m_drag.bottom <= m_area.bottom;
    if (inside) {
      // The low word tells a move (1) from a resize (0); the high word is the pressed cell.
      const LPARAM l = MAKELPARAM(moved ? 1 : 0, m_lastHit);
      // Sent and not posted, because the reply decides: a negative one refuses the new place.
      // m_drag is still set during the call, so the receiver can read it or snap it, and the lines
      // below use the result.
      const LRESULT reply = ::SendMessageA(m_layoutHwnd, WM_LAYOUT_CRUISE_MOVED, reinterpret_cast<WPARAM>(this), l);
      if (reply >= 0) {
        SetWindowPos(m_hWnd, 0, m_drag.left, m_drag.top, m_drag.right - m_drag.left, m_drag.bottom - m_drag.top,
                     SWP_NOZORDER);
        LayoutCells();
        // Must follow the move, since it reads the window's actual place.
        UpdateRelativeRect();
      } else {
        // A refused place also suppresses the selection notice. A drop outside the area moves
        // nothing but still sends it.
        notify = false;
      }
    }
  }
  if (notify) PostCell(WM_LAYOUT_SELECTED, m_lastHit);
  // Cleared before the repaint is requested, so that GetDragRect reports no drag by then.
  m_drag = RECT{0, 0, 0, 0};
  InvalidateRect(m_layoutHwnd, nullptr, TRUE);
}

// Uses the press point, not the release point, so that a drag by caption or border does not count
// as a cell swap.
bool CCruiseWnd::PressedInBody() const {
  RECT c{0, 0, 0, 0};
  GetClientRect(c);
  return c.left + kFrameBorder < m_press.x && m_press.x < c.right - kFrameBorder &&
         c.top + kCaptionHeight < m_press.y && m_press.y < c.bottom - kFrameBorder;
}

void CCruiseWnd::OnLButtonUp(int x, int y) {
  int state = 2;
  const int cell = CellAtClient(x, y);
  if (cell >= 0) {
    m_lastHit = cell;
    state = Find(cell)->state;
  }
  const int mode = m_layout->GetModel().GetOperMode();
  const bool cycle = m_layout->GetModel().GetCycleDisplay() != 0;
  // In view mode with the cycle display on, a release does not change the selection.
  if (mode == CLayoutData::kSwapMode || (mode == CLayoutData::kViewMode && !cycle)) {
    m_layout->SelectCruise(this);
    SelectCell(cell);
  }
  if ((state & CruiseCell::kStateDisabled) != 0 && mode == CLayoutData::kViewMode) return;
  if (GetCapture() == m_hWnd) {
    ReleaseCapture();
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    // The cell under the cursor as it is now, which may have moved since the message was queued.
    const int target = CellAtScreenPoint(cursor.x, cursor.y);
    RECT client{0, 0, 0, 0};
    GetClientRect(client);
    bool swap = false;
    if (target >= 0) {
      // Both the release point and the current cursor must lie in the same cell, and it must
      // differ from the one where the drag began.
      swap = InHalfOpen(Find(target)->rect, x, y) && target != g_dragSourceCell;
    } else {
      // Away from the cells, a release outside the client area still counts as a swap; the message
      // then carries -1 as its target.
      swap = x < client.left || x > client.right || y < client.top || y > client.bottom;
    }
    if (PressedInBody() && swap) PostCell(WM_LAYOUT_SWAPPED, target);
  }
  PostCell(WM_LAYOUT_CRUISE_CLICK, m_lastHit);
  // A finished drag is not reported as a plain release. The test needs the flags that FinishDrag
  // clears, so FinishDrag has to come after it.
  if (!m_moving && !m_resizing) PostCell(WM_LAYOUT_LBUTTONUP, m_lastHit);
  m_pressed = false;
  FinishDrag(x, y);
}

// The earlier build's window is its one cell: a disabled one takes no
// mouse input at all, not even for its tips.
#ifndef LAYOUT_EARLIER_BUILD
void CCruiseWnd::OnLeave() {
  m_iconTip.Hide();
  m_textTip.Hide();
}
#endif

bool CCruiseWnd::IgnoresInput(UINT message) const {
  // Position 0 stands for the whole window here; its state alone decides.
  if (!LayoutVariant::kEarlier || m_cellCount == 0 || !m_cells[0].IsDisabled()) return false;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LAYOUT_TB_CLICK:
      return true;
    default:
      return false;
  }
}

LRESULT CCruiseWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Decoded for every message, but meaningful for those that carry a mouse position.
  const int x = SignedLow(lParam);
  const int y = SignedHigh(lParam);
  if (IgnoresInput(message)) return CWndBase::HandleMessage(message, wParam, lParam);
  switch (message) {
    case WM_ERASEBKGND:
      // Reports the background as erased, which spares the flicker of a fill before Paint draws.
      return 1;
    case WM_SIZE:
      LayoutCells();
      break;
    case WM_PAINT:
      Paint();
      // Returns without the base class, since Paint has dealt with the message.
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(x, y);
      break;
    case WM_DESTROY:
      m_iconTip.DestroyWindow();
      m_textTip.DestroyWindow();
      DestroyToolbars();
      break;
    case WM_MOUSELEAVE:
    case WM_LAYOUT_TB_LEAVE:
      OnLeave();
      break;
    case WM_MOUSEHOVER:
      OnHover();
      break;
    case WM_LAYOUT_STATE_CHANGED:
      // The deferred half of SetState: wParam is the cell and lParam its state.
      OnCellStateChanged(static_cast<int>(wParam), static_cast<int>(lParam));
      break;
    case WM_LAYOUT_TB_CLICK:
      OnToolbarClick();
      break;
    case WM_LAYOUT_TB_PAUSE:
    case WM_LAYOUT_TB_PLAY:
    case WM_LAYOUT_TB_STOP:
    case WM_LAYOUT_TB_SPEED:
#ifdef LAYOUT_EARLIER_BUILD
      // The toolbar message alone: the layout window adds this window's
      // key and index.
      ::PostMessageA(m_layoutHwnd, WM_LAYOUT_CRUISE_TB, reinterpret_cast<WPARAM>(this), static_cast<LPARAM>(message));
      break;
#endif
      // wParam is the toolbar's address, read below for its id. The id goes into the high word and
      // the message into the low word, so toolbar 3 sends (3 << 16) | message.
      if (wParam == 0) break;
      ::PostMessageA(m_layoutHwnd, WM_LAYOUT_CRUISE_TB, reinterpret_cast<WPARAM>(this),
                     static_cast<LPARAM>(
                         (static_cast<uint32_t>(reinterpret_cast<CToolbar*>(wParam)->GetId() & 0xFFFF) << 16) |
                         message));
      break;
    case WM_MOUSEMOVE:
      OnMouseMove(x, y);
      break;
    case WM_LBUTTONUP:
#ifdef LAYOUT_EARLIER_BUILD
      OnLButtonUpEarlier(x, y);
#else
      OnLButtonUp(x, y);
#endif
      break;
#ifdef LAYOUT_EARLIER_BUILD
    case WM_RBUTTONUP:
    case WM_LBUTTONDBLCLK:
      OnRightOrDoubleEarlier(message);
      break;
#else
    case WM_RBUTTONUP:
    case WM_LBUTTONDBLCLK: {
      const int cell = CellAtClient(x, y);
      if (cell < 0) break;
      m_lastHit = cell;
      // A disabled cell is remembered as the last hit but is neither selected nor reported.
      if (Find(cell)->IsDisabled()) break;
      SelectCell(cell);
      if (message == WM_RBUTTONUP) {
        const int mode = m_layout->GetModel().GetOperMode();
        // The same rule as in OnLButtonUp for when a click selects the window.
        if (mode == CLayoutData::kSwapMode || (mode == CLayoutData::kViewMode && !m_layout->GetModel().GetCycleDisplay())) {
          m_layout->SelectCruise(this);
        }
        // The general click goes out before the specific right-button message, the order
        // OnLButtonUp uses as well.
        PostCell(WM_LAYOUT_CRUISE_CLICK, cell);
        PostCell(WM_LAYOUT_RBUTTONUP, cell);
      } else {
        PostCell(WM_LAYOUT_DBLCLK, cell);
      }
      break;
    }
#endif
    default:
      break;
  }
  return CWndBase::HandleMessage(message, wParam, lParam);
}
