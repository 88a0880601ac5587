// Message switch, mouse gestures, notifications and painting of the layout
// window. Exported operations are in CLayoutWndOps.cpp, the hosting of
// cruise windows in CLayoutWndCruise.cpp.
#include "CLayoutWnd.h"

#include "CCruiseWnd.h"
#include "CSpliceWnd.h"
#include "CToolbar.h"
#include "GlobalCyclePlan.h"
#include "LayoutPayload.h"
#include "LayoutSettings.h"
#include "StateTip.h"
#include "wall_layout/LayoutDragInfo.h"
#include <algorithm>
#include <set>

#include "winapi/gdi.h"

namespace {

// These are the WM_SIZE types on which the layout is recalculated; a minimized window reports
// another type and leaves the model alone.
constexpr WPARAM kSizeRestored = 0;
constexpr WPARAM kSizeMaximized = 2;

// The cast keeps the sign: a low word of 0xFFFE becomes -2. Under mouse capture the cursor can be
// left of or above the window, so negative positions do occur.
int SignedLow(LPARAM l) { return static_cast<int16_t>(l & 0xFFFF); }
int SignedHigh(LPARAM l) { return static_cast<int16_t>((l >> 16) & 0xFFFF); }

// A static inside a function is built on first use, so the set exists before the first window
// registers, whatever the order of static initialization.
std::set<CLayoutWnd*>& LiveWindows() {
  static std::set<CLayoutWnd*> live;
  return live;
}

}  // namespace

CLayoutWnd::CLayoutWnd() {
  LiveWindows().insert(this);
#ifdef LAYOUT_EARLIER_BUILD
  m_model.SetDrawNewWndRule(true, false);
#endif
}

CLayoutWnd::~CLayoutWnd() {
  // The window leaves the registry first, so FromHwnd cannot find it while the rest is being torn
  // down.
  LiveWindows().erase(this);
  GlobalCyclePlan::Instance().Detach(this);
  DestroyAllCruise();
}

CLayoutWnd* CLayoutWnd::FromHwnd(HWND hwnd) {
  for (CLayoutWnd* w : LiveWindows()) {
    // The test for 0 keeps a null handle from matching a window that has not been created yet.
    if (hwnd != 0 && w->GetHWND() == hwnd) return w;
  }
  return nullptr;
}

bool CLayoutWnd::Create(HWND parent, const RECT* rect) {
  m_owner = parent;
  const RECT r = rect ? *rect : RECT{0, 0, 0, 0};
  // WS_CLIPCHILDREN keeps this window's painting out of its child windows, so copying the back
  // buffer does not wipe over them.
  if (CWndBase::Create(parent, "", WS_CHILD | WS_CLIPCHILDREN, 0, r) == 0) return false;
  m_stateTip.Create(m_hWnd);
  m_textTip.Create(m_hWnd);
  m_model.SetOwner(this);
  RECT client;
  GetClientRect(client);
  // The model gets its first size from the real client area, since the rectangle passed in may be
  // null.
  m_model.SetSize(client.right, client.bottom);
  return true;
}

bool CLayoutWnd::SetWndPos(int x, int y, int width, int height) {
  if (x <= 0 || y <= 0 || width <= 0 || height <= 0) return false;
  MoveWindow(x, y, width, height, TRUE);
  return true;
}

bool CLayoutWnd::GetWndPos(int* x, int* y, int* width, int* height) {
  RECT r;
  GetWindowRect(r);
  ReportPos(m_owner, r, x, y, width, height);
  return true;
}

// Runs the handler directly on the caller's thread and returns its result, without the message
// queue; PostToWindow below goes through the queue and gives no answer.
LRESULT CLayoutWnd::SendToWindow(UINT msg, WPARAM wParam, LPARAM lParam) {
  return HandleMessage(msg, wParam, lParam);
}

void CLayoutWnd::PostToWindow(UINT msg, WPARAM wParam, LPARAM lParam) { PostMessageA(msg, wParam, lParam); }

bool CLayoutWnd::IsJoinedToCyclePlan() const { return GlobalCyclePlan::Instance().IsJoined(this); }

// Packs both values into a payload and posts it with this window as the sender. The post hands the
// payload over; if it fails, the payload is dropped here so that it does not leak.
void CLayoutWnd::Notify(UINT msg, int first, int second) {
  if (m_owner == 0) return;
  const LPARAM payload = LayoutPayload::Make(first, second);
  if (!::PostMessageA(m_owner, msg, reinterpret_cast<WPARAM>(this), payload)) LayoutPayload::Drop(payload);
}

LRESULT CLayoutWnd::SendNotify(UINT msg, int first, int second) {
  // Checked before the payload is made, so the early return has nothing to free.
  if (m_owner == 0 || !IsWindow(m_owner)) return -1;
  return ::SendMessageA(m_owner, msg, reinterpret_cast<WPARAM>(this), LayoutPayload::Make(first, second));
}

// Tells the owner whether the current selection can be merged, can be unmerged, or neither, with
// merging tested first. It returns the message it posted, or 0 outside edit mode or without an
// owner; OnLButtonUp uses that to decide on the splice dialog.
UINT CLayoutWnd::NotifyMergeState() {
  if (m_model.GetOperMode() != CLayoutData::kEditMode || m_owner == 0) return 0;
  UINT msg = WM_LAYOUT_NO_MERGE;
  if (m_model.IsMergeble()) {
    msg = WM_LAYOUT_CAN_MERGE;
  } else if (m_model.IsSelUnMergeble()) {
    msg = WM_LAYOUT_CAN_UNMERGE;
  }
  ::PostMessageA(m_owner, msg, reinterpret_cast<WPARAM>(this), 0);
  return msg;
}

// The candidate area on the screen, kept inside the visible-area window.
void CLayoutWnd::RunSpliceDialog() {
  // The candidate area goes from model units to client pixels and then to screen coordinates,
  // which the comparison with the visible-area window needs.
  const LayoutWndInfo px = m_model.ToPixels(m_model.GetCandidateArea().info);
  RECT r{px.x, px.y, px.x + px.width, px.y + px.height};
  ClientToScreen(r);
  if (m_visibleArea != 0 && IsWindow(m_visibleArea)) {
    RECT v;
    ::GetWindowRect(m_visibleArea, &v);
    r.left = std::max(r.left, v.left);
    r.top = std::max(r.top, v.top);
    r.right = std::min(r.right, v.right);
    r.bottom = std::min(r.bottom, v.bottom);
  }
  CSpliceWnd* dialog = CreateSpliceDialog(m_hWnd, r);
  if (dialog == nullptr) return;
  // Blocks until the dialog closes. Code 1 is reported as done and every other result as
  // cancelled.
  const int code = dialog->ShowModal();
  if (m_owner) {
    ::PostMessageA(m_owner, code == 1 ? WM_LAYOUT_SPLICE_DONE : WM_LAYOUT_SPLICE_CANCEL, reinterpret_cast<WPARAM>(this), 0);
  }
  dialog->DestroyWindow();
  delete dialog;
}

// Moves a point outside the grid 4 pixels inside the edge it crossed, so a drag that ends beyond
// the window still counts for the outermost cells. With four columns of 100, x = -7 becomes 4 and
// x = 450 becomes 396, while 0 and 400 stay unchanged.
void CLayoutWnd::ClampPoint(int& x, int& y) const {
  int rows = 0, cols = 0;
  m_model.GetGrid(rows, cols);
  int w = cols * m_model.GetCellWidth();
  int h = rows * m_model.GetCellHeight();
  // Without a usable grid size the client area serves as the limit.
  if (w <= 0 || h <= 0) {
    RECT c;
    GetClientRect(const_cast<RECT&>(c));
    w = c.right;
    h = c.bottom;
  }
  if (x < 0) x = 4;
  if (x > w) x = w - 4;
  if (y < 0) y = 4;
  if (y > h) y = h - 4;
}

void CLayoutWnd::CruiseReset() {
  for (auto& [key, list] : m_cruise) {
    for (CCruiseWnd* c : list) {
      c->SetSelected(false);
      // A cycle number of -1 means none, and the cruise painter then draws no number.
      c->SetAllCycleNumbers(-1);
    }
  }
}

void CLayoutWnd::OnLButtonDown(int x, int y) {
  // When hosted, m_owner is the frame window, and that is the one to be raised; raising the inner
  // window would not bring the frame forward.
  SetWindowPos(m_hosted ? m_owner : m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // Capture makes sure the button release arrives here even when the cursor has left the window.
  SetCapture(m_hWnd);
  if (m_model.GetOperMode() == CLayoutData::kSwapMode) {
    // The slots hold source window, source cell, target window and target cell, with -1 for none.
    // A drag begun here has no source cell, so slot 1 stays -1.
    for (int& v : m_swap) v = -1;
    m_swap[0] = m_model.IdAt(x, y);
  }
  m_dragStart = m_dragNow = POINT{x, y};
  m_dragging = true;
}

int CLayoutWnd::CruiseCellAt(const CCruiseWnd& c, int x, int y) {
#ifdef LAYOUT_EARLIER_BUILD
  // The earlier window is hit by its whole rectangle, edges excluded.
  return c.ContainsScreenPoint(x, y) ? c.GetIndex() : -1;
#else
  return c.CellAtScreenPoint(x, y);
#endif
}

// Looks for the drop target under a screen point, in the cruise windows first and then in the
// grid. The first cruise cell hit decides: if it is disabled the answer is false, and the window
// beneath is not tried. Callers must use target and targetCell only when the result is true.
bool CLayoutWnd::SwapTargetAt(POINT cursor, int& target, int& targetCell) const {
  target = targetCell = -1;
  for (const auto& [key, list] : m_cruise) {
    for (const CCruiseWnd* c : list) {
      const int cell = CruiseCellAt(*c, cursor.x, cursor.y);
      if (cell < 0) continue;
      target = key;
      targetCell = cell;
      return (c->GetState(cell) & LayoutWndInfo::kStateDisabled) == 0;
    }
  }
  POINT p = cursor;
  // The model works in client coordinates, while the cruise windows were tested with the screen
  // point.
  ScreenToClient(p);
  const LayoutWndInfo* rec = m_model.RecordAt(p.x, p.y);
  if (rec == nullptr || rec->IsDisabled()) return false;
  target = rec->id;
  return true;
}

void CLayoutWnd::EndSwap() {
  POINT cursor{0, 0};
  GetCursorPos(&cursor);
  int target = -1, targetCell = -1;
  // A refused target clears all four slots, so no half-finished swap remains to be read later.
  if (!SwapTargetAt(cursor, target, targetCell)) {
    for (int& v : m_swap) v = -1;
    return;
  }
  m_swap[2] = target;
  m_swap[3] = targetCell;
  // Dropping something back on its source posts nothing: 3/-1 to 3/-1 is ignored, 3/-1 to 5/-1 is
  // reported. The message carries no ids, so m_swap has to keep them.
  if ((m_swap[0] != m_swap[2] || m_swap[1] != m_swap[3]) && m_owner) {
    ::PostMessageA(m_owner, WM_LAYOUT_SWAPPED, reinterpret_cast<WPARAM>(this), 0);
  }
}

void CLayoutWnd::OnLButtonUp(int x, int y) {
  const int mode = m_model.GetOperMode();
  // Three cases meet here. With capture held, a press in this window ends normally and a swap is
  // completed. Without it in edit mode, the drag is dropped and nothing else happens. In the other
  // modes, a release with no drag running is reported for the window under the cursor if it is
  // enabled, and then handled like the first case.
  if (GetCapture() == m_hWnd) {
    ReleaseCapture();
    if (mode == CLayoutData::kSwapMode) EndSwap();
  } else if (mode == CLayoutData::kEditMode) {
    m_dragStart = m_dragNow = POINT{0, 0};
    m_dragging = false;
    return;
  } else if (!m_dragging) {
    const LayoutWndInfo* rec = m_model.RecordAt(x, y);
    if (rec && !rec->IsDisabled()) Notify(WM_LAYOUT_LBUTTONUP, rec->id, 0);
  }
  // Clamped only after the hit test above, which needs the real position; from here on the point
  // lies within the grid.
  ClampPoint(x, y);
  m_dragNow = POINT{x, y};
  m_dragging = false;
  // A plain click gives a drag whose two ends coincide, so clicks and rubber bands take the same
  // way into the model.
  m_model.OnDrag(LayoutDragInfo{m_dragStart.x, m_dragStart.y, m_dragNow.x, m_dragNow.y});
  if (mode == CLayoutData::kSwapMode) CruiseReset();
  Invalidate();
  if (m_model.IsPreSplit()) {
    const LayoutWndInfo* rec = m_model.RecordAt(x, y);
    if (rec && m_model.IsSpliceWnd(rec->id)) {
      const LayoutWndInfo joint = m_model.ToPixels(*m_model.FindWnd(rec->id));
      const int cx = joint.x + joint.width - 16, cy = joint.y;
      // The comparisons are strict. For a joint window at x = 100 with width 200, cx is 284 and
      // columns 285 to 299 count as the close mark.
      if (cx < x && x < cx + 16 && cy < y && y < cy + 16) Notify(WM_LAYOUT_SPLICE_CLOSE, rec->id, 0);
    }
  }
  // The merge state is posted first, and the dialog opens only for a mergeable selection in
  // pre-split mode. The call returns only after the dialog has closed.
  if (NotifyMergeState() == WM_LAYOUT_CAN_MERGE && m_model.IsPreSplit()) RunSpliceDialog();
  if (m_owner == 0) return;
  // Looked up again rather than reused, because the model may have changed while the dialog was
  // handling messages.
  const LayoutWndInfo* rec = m_model.RecordAt(x, y);
  // m_suppressSelection works once: it swallows this notification and is cleared for the next
  // click. A click on no window clears it too.
  if (rec && !m_suppressSelection) {
    Notify(WM_LAYOUT_SELECTED, rec->id, 0);
  } else {
    m_suppressSelection = false;
  }
}

// A right click is given to the model as a drag of zero length, so it goes through the same
// selection path as a left click. The merge state is posted before the click itself is reported,
// and only for an enabled window is there such a report.
void CLayoutWnd::OnRButtonUp(int x, int y) {
  ClampPoint(x, y);
  m_dragStart = m_dragNow = POINT{x, y};
  m_model.OnDrag(LayoutDragInfo{x, y, x, y});
  if (m_model.GetOperMode() == CLayoutData::kSwapMode) CruiseReset();
  Invalidate();
  NotifyMergeState();
  const LayoutWndInfo* rec = m_model.RecordAt(x, y);
  if (rec && !rec->IsDisabled()) Notify(WM_LAYOUT_RBUTTONUP, rec->id, 0);
}

void CLayoutWnd::OnDblClk(int x, int y) {
  const LayoutWndInfo* rec = m_model.RecordAt(x, y);
  if (rec && !rec->IsDisabled()) Notify(WM_LAYOUT_DBLCLK, rec->id, 0);
}

void CLayoutWnd::OnMouseMove(int x, int y) {
  // A tracking request ends once it has fired, so it is renewed on every move. Resting for 50
  // milliseconds then brings WM_MOUSEHOVER, which shows the toolbars.
  TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, m_hWnd, 50};
  TrackMouseEvent(&track);
  UpdateStateTip(x, y);
  UpdateTextTip(x, y);
  // Only edit mode draws a rubber band, so other drags need no repaint while the mouse moves.
  if (!m_dragging || m_model.GetOperMode() != CLayoutData::kEditMode) return;
  ClampPoint(x, y);
  m_dragNow = POINT{x, y};
  if (m_cross) SetCursor(m_cross);
  Invalidate();
}

void CLayoutWnd::UpdateStateTip(int x, int y) {
  const int id = m_model.IdAt(x, y);
  // A negative id means the cursor is over no window, and the lookup is then skipped.
  const LayoutWndInfo* wnd = id >= 0 ? m_model.FindWndOrSub(id) : nullptr;
  RECT rect;
  if (wnd == nullptr || !m_model.GetWndRect(id, rect)) {
    m_stateTip.Hide();
    return;
  }
  bool isKey = true;
  const std::string text = StateTip::Select(*wnd, rect, x, y, m_alarmMode, LayoutSettings::AlarmLevelNames(), isKey);
  // An empty text means there is nothing to tell at this position, so a tip still open from the
  // previous position is hidden.
  if (text.empty()) {
    m_stateTip.Hide();
    return;
  }
  m_stateTip.ShowStateText(text, isKey, m_hWnd, x, y);
}

// The full text of a window whose text the painter may have shortened,
// while the cursor is over where the text is drawn.
void CLayoutWnd::UpdateTextTip(int x, int y) {
  const int id = m_model.IdAt(x, y);
  const LayoutWndInfo* wnd = id >= 0 ? m_model.FindWndOrSub(id) : nullptr;
  RECT r;
  if (!m_show.texts || wnd == nullptr || !m_model.GetWndRect(id, r) ||
      (wnd->secondText.empty() && (wnd->IsDisabled() || wnd->firstText.empty()))) {
    m_textTip.Hide();
    return;
  }
  m_textTip.ShowOverText(wnd->secondText.empty() ? wnd->firstText : wnd->secondText, r, m_hWnd, x, y);
}

void CLayoutWnd::OnSize(WPARAM type, int width, int height) {
  if (type == kSizeRestored || type == kSizeMaximized) {
    // The model takes the new size before the cruise windows are placed, since they are fitted
    // into the areas of the layout.
    m_model.SetSize(width, height);
    for (auto& [key, list] : m_cruise) {
      RECT area{0, 0, 0, 0};
      ParentRect(key, area);
      for (CCruiseWnd* c : list) {
        // The new area must be set before the relative rectangle is applied, because that
        // rectangle is a position within the area.
        c->SetAreaRect(area);
        c->ApplyRelativeRect();
      }
    }
  }
  Invalidate();
}

// Draws into a memory bitmap and copies it over in one step, which avoids flicker. If the bitmap
// cannot be made, nothing is drawn, but EndPaint still runs and validates the region, so WM_PAINT
// does not repeat endlessly.
void CLayoutWnd::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  RECT client;
  GetClientRect(client);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = mem ? CreateCompatibleBitmap(dc, client.right, client.bottom) : 0;
  if (mem && bmp) {
    HGDIOBJ old = SelectObject(mem, bmp);
    {
      // The enclosing braces end the Graphics object before BitBlt, so that all its output is in
      // the bitmap and the device context is free again.
      Gdiplus::Graphics g(mem);
      m_render.Draw(g, m_model, client.right, client.bottom, m_show);
      if (m_dragging && m_model.GetOperMode() == CLayoutData::kEditMode) {
        // The corners are sorted, because a drag may run in any direction: from (200, 150) to (50,
        // 80) gives the band 50, 80, 200, 150.
        const RECT band{std::min(m_dragStart.x, m_dragNow.x), std::min(m_dragStart.y, m_dragNow.y),
                        std::max(m_dragStart.x, m_dragNow.x), std::max(m_dragStart.y, m_dragNow.y)};
        CLayoutRender::DrawBand(g, band);
      }
      RECT drag;
      if (m_model.GetOperMode() != CLayoutData::kViewMode) {
        bool drawn = false;
        for (const auto& [key, list] : m_cruise) {
          for (const CCruiseWnd* c : list) {
            // Only the first cruise window that reports a drag rectangle gets a band, set one
            // pixel outside it.
            if (drawn || !c->GetDragRect(drag)) continue;
            CLayoutRender::DrawBand(g, RECT{drag.left - 1, drag.top - 1, drag.right + 1, drag.bottom + 1});
            drawn = true;
          }
        }
      }
    }
    BitBlt(dc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
    // The old bitmap has to go back in first: a bitmap still selected into a device context cannot
    // be deleted.
    SelectObject(mem, old);
  }
  if (mem) DeleteDC(mem);
  if (bmp) DeleteObject(bmp);
  EndPaint(m_hWnd, &ps);
  for (auto& [key, list] : m_cruise) {
    // The cruise windows paint themselves, so each one is asked for a repaint after the layout
    // beneath it has changed.
    for (CCruiseWnd* c : list) c->Invalidate();
  }
}

LRESULT CLayoutWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Decoded for every message, but meaningful only for the mouse cases; others read lParam in
  // their own way.
  const int x = SignedLow(lParam);
  const int y = SignedHigh(lParam);
  switch (message) {
    case WM_CREATE:
      m_cross = LoadCursorA(0, IDC_CROSS);
      break;
    case WM_DESTROY:
      // Tips, toolbars and cruise windows go while this window still exists. The destructor calls
      // DestroyAllCruise again, so that method must accept an already emptied list.
      m_stateTip.DestroyWindow();
      m_textTip.DestroyWindow();
      DestroyToolbars();
      DestroyAllCruise();
      break;
    case WM_MOUSEHOVER:
      OnHover();
      break;
    case WM_MOUSELEAVE:
    case WM_LAYOUT_TB_LEAVE:
      OnLeave();
      break;
    case WM_LAYOUT_STATE_CHANGED:
      OnStateChanged(static_cast<int>(wParam), static_cast<int>(lParam));
      break;
    case WM_LAYOUT_TB_CLICK:
      OnToolbarClick(reinterpret_cast<CToolbar*>(wParam));
      break;
    case WM_LAYOUT_TB_PAUSE:
    case WM_LAYOUT_TB_PLAY:
    case WM_LAYOUT_TB_STOP:
    case WM_LAYOUT_TB_SPEED:
      // The toolbar pointer in wParam is exchanged for its window id, so the owner never has to
      // deal with toolbar objects.
      if (wParam != 0) Notify(message, reinterpret_cast<CToolbar*>(wParam)->GetId(), 0);
      break;
    case WM_SIZE:
      OnSize(wParam, LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
      break;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      // A non-zero answer says the background is done. Paint covers the whole client area itself,
      // and erasing first would cause flicker.
      return 1;
    case WM_LBUTTONDOWN:
      OnLButtonDown(x, y);
      break;
    case WM_LBUTTONUP:
      OnLButtonUp(x, y);
      break;
    case WM_RBUTTONUP:
      OnRButtonUp(x, y);
      break;
    case WM_LBUTTONDBLCLK:
      OnDblClk(x, y);
      break;
    case WM_MOUSEMOVE:
      OnMouseMove(x, y);
      break;
    case WM_LAYOUT_VIEW_SELECT:
      // Only the cruise windows lose their selection here; the selection of the model is not
      // touched.
      for (auto& [key, list] : m_cruise) {
        for (CCruiseWnd* c : list) c->SetSelected(false);
      }
      break;
    case WM_LAYOUT_RESIZE_REQUEST:
      // A hosted window leaves resizing to its frame, which adds its borders and then places this
      // window inside. Otherwise wParam and lParam are taken directly as width and height.
      if (m_hosted) return ::SendMessageA(m_owner, message, wParam, lParam);
      SetWindowPos(m_hWnd, 0, 0, 0, static_cast<int>(wParam), static_cast<int>(lParam),
                   SWP_NOMOVE | SWP_NOZORDER);
      Invalidate();
      break;
    default: {
      LRESULT own = 0;
      // The hosting code gets the remaining messages first; those it does not claim go on to the
      // base class.
      if (HandleHostMessage(message, wParam, lParam, own)) return own;
      break;
    }
  }
  return CWndBase::HandleMessage(message, wParam, lParam);
}
