/*
 * Keeps a grid of up to 25 child video windows, makes them as larger layouts ask for them, and
 * passes their mouse and bar messages on to the parent page. m_nCreated bounds the slots in use.
 * It only grows, so a smaller layout leaves the extra cells alive. Callers name a cell by its
 * position, and GetCell turns a position outside the created range into null, which the per-cell
 * calls skip. The array slot, the cell's own index and the window registered with the layout must
 * agree, and Swap moves all three together.
 */
#include "live/CPlayMultiWnd.h"

#include "core/PreviewCycleMgr.h"
#include "live/CMemDCEX.h"
#include "live/LiveMessages.h"
#include "mfc/CPaintDC.h"
#include "mirrel/mirrel.h"
#include "winapi/winuser.h"

CPlayMultiWnd::CPlayMultiWnd() = default;

CPlayMultiWnd::~CPlayMultiWnd() {
  // Done here because the body still runs as this class: WM_DESTROY reaches the WindowProc below
  // while m_cells exists. In a base destructor it would not.
  if (GetSafeHwnd()) DestroyWindow();
}

CPlayChildWnd* CPlayMultiWnd::GetCell(int position) const {
  return position >= 0 && position < m_nCreated ? m_cells[position].get() : nullptr;
}

void CPlayMultiWnd::PostToPage(UINT message, WPARAM wParam, LPARAM lParam) const {
  // Posted, so the page handles it after the current handler has returned. Without a parent the
  // message is dropped.
  if (CWnd* page = GetParent()) page->PostMessage(message, wParam, lParam);
}

void CPlayMultiWnd::Repaint() {
  if (GetSafeHwnd()) Invalidate();
}

// Makes only the missing cells: with 4 present and a count of 9 it adds slots 4 to 8. A count
// already covered is a success, and one above 25 fails before anything is made.
int CPlayMultiWnd::CreateChildWnd(int count) {
  if (count <= m_nCreated) return 1;
  if (count > 25) return 0;
  for (int i = m_nCreated; i < count; ++i) {
    auto cell = std::make_unique<CPlayChildWnd>();
    cell->SetPlayBack(m_nPlayBack);
    RECT r{0, 0, 10, 10};
    // The cells share one control id, so a cell is told from its neighbours by the index set
    // below.
    cell->Create(nullptr, "PlayBackChild", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP, r, this, kCellId);
    SetCellWnd(cell.get(), i);
    cell->SetAdaptWnd(m_nFill);
    cell->SetIndex(i);
    m_cells[i] = std::move(cell);
  }
  m_nCreated = count;
  mirrel_write(MIRREL_INFO, "MainUI", "Create ChildPlayWnd %d ", count);
  return 1;
}

// Cells are made before SetLayout, so that the new layout finds a window for each place. In live
// mode the preview cycle also learns how many cameras fill one turn.
void CPlayMultiWnd::SetArrangeMode(uint16_t key) {
  int count = GetTable().GetWindowCount(key);
  if (count > m_nCreated) CreateChildWnd(count);
  SetLayout(key);
  if (!m_nPlayBack && count > 0) CPreviewCycleMgr::GetInstance()->SetCamerasPerTurn(count);
}

int CPlayMultiWnd::FindIdleCell(int& position, HWND& videoWnd) const {
  // Layout key 0 shows a single cell, so only the selected one may be offered, even if hidden
  // cells are idle. When 0 is returned, the outputs are untouched.
  if (GetLayoutKey() == 0) {
    CPlayChildWnd* cell = GetCell(m_nSelected);
    if (!cell || !cell->IsIdle()) return 0;
    position = m_nSelected;
    videoWnd = cell->VideoWnd().GetSafeHwnd();
    return 1;
  }
  int count = GetCellCount();
  for (int i = 0; i < count && i < m_nCreated; ++i) {
    if (!m_cells[i] || !m_cells[i]->IsIdle()) continue;
    position = i;
    videoWnd = m_cells[i]->VideoWnd().GetSafeHwnd();
    return 1;
  }
  return 0;
}

// Resolves a requested position to the cell to play in, where -1 means the selected one. Both
// outputs are written only on success.
int CPlayMultiWnd::GetPlayWnd(int& position, HWND& videoWnd) const {
  int p = position;
  if (p == -1) p = m_nSelected;
  if (GetLayoutKey() == 0) {
    // In single view the request gives way to the cell on show: asking for 3 while 5 is shown
    // yields 5.
    p = GetSinglePosition();
    if (p < 0) return 0;
  } else if (p < 0 || p >= GetCellCount()) {
    return 0;
  }
  CPlayChildWnd* cell = GetCell(p);
  if (!cell) return 0;
  position = p;
  videoWnd = cell->VideoWnd().GetSafeHwnd();
  return 1;
}

int CPlayMultiWnd::IsCellFree(int position) const {
  CPlayChildWnd* c = GetCell(position);
  return c && c->IsIdle() ? 1 : 0;
}

int CPlayMultiWnd::IsCellPlaying(int position) const {
  CPlayChildWnd* c = GetCell(position);
  return c && c->IsPlaying() ? 1 : 0;
}

void CPlayMultiWnd::SetCellText(int position, const CString& status) {
  // Position -1 addresses each created cell, including those the present layout does not show.
  // Another position out of range matches none.
  for (int i = 0; i < m_nCreated; ++i)
    if (position == -1 || position == i) m_cells[i]->SetCellText(status);
}

void CPlayMultiWnd::SetCellPlaying(int position, int playing, int clear) {
  for (int i = 0; i < m_nCreated; ++i)
    if (position == -1 || position == i) m_cells[i]->SetPlaying(playing, clear);
}

void CPlayMultiWnd::SetCellInfo(int position, const TASK_BEGIN_INFO& rec) {
  if (CPlayChildWnd* c = GetCell(position)) c->SetTaskInfo(rec);
}

void CPlayMultiWnd::GetCellInfo(int position, TASK_BEGIN_INFO& out) const {
  if (CPlayChildWnd* c = GetCell(position)) c->GetTaskInfo(out);
}

void CPlayMultiWnd::SetCellBarButtons(int position, const int* flags, int count) {
  if (CPlayChildWnd* c = GetCell(position)) c->SetBarButtons(flags, count);
}

void CPlayMultiWnd::SetCellBarState(int position, int liveCode, int playbackType, int value) {
  for (int i = 0; i < m_nCreated; ++i)
    if (position == -1 || position == i) m_cells[i]->SetBarState(liveCode, playbackType, value);
}

void CPlayMultiWnd::SetCellRecordState(int position, int value) {
  if (CPlayChildWnd* c = GetCell(position)) c->SetRecordState(value);
}

int CPlayMultiWnd::GetCellRecordState(int position) const {
  CPlayChildWnd* c = GetCell(position);
  return c ? c->GetRecordState() : 0;
}

int CPlayMultiWnd::IsCellTalking(int position) const {
  CPlayChildWnd* c = GetCell(position);
  // A playback cell does not count as talking, since IsLive has to hold as well.
  return c && c->IsLive() && c->IsTalking() ? 1 : 0;
}

// Gives the first talking cell other than the excluded one, or -1. Passing -1 excludes none.
int CPlayMultiWnd::FindTalkingCell(int excluded) const {
  for (int i = 0; i < m_nCreated; ++i)
    if (i != excluded && IsCellTalking(i)) return i;
  return -1;
}

void CPlayMultiWnd::SetCellTalkState(int position, int on, int linked) {
  if (CPlayChildWnd* c = GetCell(position)) c->SetTalkState(on, linked);
}

void CPlayMultiWnd::SetInstantProgress(int position, int current, int total) {
  if (CPlayChildWnd* c = GetCell(position)) c->SetInstantProgress(current, total);
}

void CPlayMultiWnd::RedrawCell(int position) {
  if (CPlayChildWnd* c = GetCell(position)) c->RedrawVideo();
}

HWND CPlayMultiWnd::CreateSubPlayWnd(int position) {
  CPlayChildWnd* c = GetCell(position);
  return c ? c->CreateSubPlayWnd() : 0;
}

void CPlayMultiWnd::DestroySubPlayWnd(int position) {
  if (CPlayChildWnd* c = GetCell(position)) c->DestroySubPlayWnd();
}

void CPlayMultiWnd::SetAdaptWnd(int fill) {
  // Kept as well as applied, because CreateChildWnd gives this value to cells made later.
  m_nFill = fill;
  for (int i = 0; i < m_nCreated; ++i) m_cells[i]->SetAdaptWnd(fill);
}

int CPlayMultiWnd::Swap(int i, int j) {
  // The layout swaps the windows first. If it refuses, indexes and slots stay as they were.
  if (!SwapCellWnds(i, j)) return 0;
  // Indexes are set while the slots still hold the old cells. Swapping 0 and 2 gives the cell in
  // slot 0 the index 2 and then moves it to slot 2, so index and slot match again.
  m_cells[i]->SetIndex(j);
  m_cells[j]->SetIndex(i);
  std::swap(m_cells[i], m_cells[j]);
  return 1;
}

int CPlayMultiWnd::SwapCells(int i, int j) {
  // Swap reads m_cells without a check of its own, so positions from callers are bounded here.
  if (i < 0 || j < 0 || i >= m_nCreated || j >= m_nCreated) return 0;
  return Swap(i, j);
}

void CPlayMultiWnd::ShowCellNumber(int show, int position) {
  if (CPlayChildWnd* c = GetCell(position)) c->ShowCellNumber(show);
}

void CPlayMultiWnd::SetCellFlag(int position, int value) {
  if (CPlayChildWnd* c = GetCell(position)) c->SetCellFlag(value);
}

CELL_SELECT_INFO* CPlayMultiWnd::GetCellState(int position) {
  CPlayChildWnd* c = GetCell(position);
  return c ? c->GetSelectInfo() : nullptr;
}

void CPlayMultiWnd::OnPaint() {
  CPaintDC dc(this);
  RECT rc;
  GetClientRect(&rc);
  // Declared after dc, so it is destroyed first, while the paint DC is still there.
  CMemDCEX mem(&dc, rc);
  DrawFrames(mem.GetSafeHdc());
}

void CPlayMultiWnd::OnSelect(WPARAM wParam, int position) {
  if (CPlayChildWnd* cell = GetCell(position)) {
    m_nSelected = position;
    SetSelectedWnd(cell);
    // Live mode sends the cell's select info as a pointer, while playback hands on the wParam it
    // received. The message is posted, so the cell has to outlive this call for the page to read
    // the pointer.
    WPARAM info = m_nPlayBack ? wParam : WPARAM(cell->GetSelectInfo());
    PostToPage(WM_CELL_SELECTED, info, position);
  }
  Repaint();
}

void CPlayMultiWnd::OnMaximize(int position) {
  // Forgets a drag begun by the same click, so the button release that follows finds a negative
  // source and swaps nothing.
  m_nDragSource = -1;
  if (CPlayChildWnd* cell = GetCell(position)) {
    m_nSelected = position;
    SetSelectedWnd(cell);
    ToggleSingle();
  } else {
    // A position without a cell, such as the -1 sent by CPlayRealMainWnd::ClearSelection, leaves
    // single view.
    RestoreSingle();
  }
  Repaint();
}

// The press only records the source cell, and the release finds the target and swaps. HitTest gets
// screen coordinates, as GetCursorPos returns them.
void CPlayMultiWnd::OnDrag(WPARAM down) {
  POINT pt;
  GetCursorPos(&pt);
  if (down) {
    m_nDragSource = HitTest(pt);
    return;
  }
  int target = HitTest(pt);
  // Sent, not posted, so the page has dealt with the highlight before the cells change places. The
  // two messages after the swap are posted.
  if (CWnd* page = GetParent()) page->SendMessage(WM_GIS_HIGHLIGHT, WPARAM(m_nDragSource), target);
  int source = m_nDragSource;
  if (source < 0 || target < 0 || source >= m_nCreated || target >= m_nCreated || !Swap(source, target)) return;
  PostToPage(WM_CELLS_SWAPPED, WPARAM(source), target);
  PostToPage(WM_GIS_HIGHLIGHT_ALL, WPARAM(source), target);
  Repaint();
}

LRESULT CPlayMultiWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      // Layout 1 has to yield at least one cell, because slot 0 is selected straight after.
      SetArrangeMode(1);
      m_nSelected = 0;
      SetSelectedWnd(m_cells[0].get());
      return r;
    }
    case WM_SIZE: {
      RECT rc;
      GetClientRect(&rc);
      SetArea(rc.left, rc.top, rc.right, rc.bottom);
      Repaint();
      return 0;
    }
    case WM_PAINT: OnPaint(); return 0;
    // Claims the background as erased; OnPaint draws the whole client area through the memory DC,
    // which avoids flicker.
    case WM_ERASEBKGND: return 1;
    case WM_DESTROY:
      // The layout was given raw pointers by SetCellWnd, so they are cleared before the cells are
      // freed.
      ClearCellWnds();
      for (int i = 0; i < m_nCreated; ++i) m_cells[i].reset();
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_CELL_SELECTED: OnSelect(wParam, int(lParam)); return 0;
    case WM_CELL_MAXIMIZE: OnMaximize(int(lParam)); return 0;
    case WM_PLAYBACK_BAR_COMMAND:
    case WM_LIVE_BAR_COMMAND:
    case WM_LIVE_BAR_SLIDER:
    case WM_CELL_SELECT_CAMERA: PostToPage(message, wParam, lParam); return 0;
    case WM_CELL_DRAG: OnDrag(wParam); return 0;
    default: return CWnd::WindowProc(message, wParam, lParam);
  }
}
