/*
 * Implements one video cell: it paints its own title, status and icons while no worker draws into
 * it, and turns mouse input into messages posted to the parent. The worker's state arrives by
 * WM_COPYDATA and a timer keeps checking whether other windows cover the cell; these two flags
 * decide which branch painting takes. A resize computes the rectangles that the PTZ buttons, the
 * number label, the icon drawing and the hit tests share. A drag begins on button down, is
 * reported at a limited rate while moving and ends on button up, with the digital or 3D zoom mode
 * choosing the messages.
 */
#include "live/CSinglePlayWnd.h"

#include <algorithm>

#include "common/AdmitMessages.h"
#include "common/StringConv.h"
#include "core/ColorMgr.h"
#include "live/CMemDCEX.h"
#include "live/LiveContext.h"
#include "live/LiveMessages.h"
#include "mfc/CPaintDC.h"
#include "protocol/WorkResultMsg.h"
#include "winapi/gdiplus.h"
#include "winapi/winbase.h"
#include "winapi/winuser.h"

namespace {

constexpr int kBackgroundColour = 12;
constexpr int kTextColour = 17;
constexpr UINT_PTR kObscuredTimer = 0;
// Least gap between two posted drag messages, and separately between two wheel messages, so that
// fast input does not flood the parent's queue.
constexpr DWORD kThrottleMs = 10;
constexpr ULONG_PTR kWorkerDrawingData = 11;
// The order must match the rectangles in OnSize, as button i takes code i and rectangle i: 22 sits
// at the bottom centre, 25 in the top left corner.
constexpr int kPtzCodes[CSinglePlayWnd::kPtzButtons] = {22, 27, 23, 25, 21, 26, 24, 28, 12, 11};

POINT PointOf(LPARAM lParam) { return POINT{PairLow(uintptr_t(lParam)), PairHigh(uintptr_t(lParam))}; }

// Windows that share pixels. A neighbour that only borders the video (the
// cell's own bar above it) hides none of it.
bool Overlaps(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

CSinglePlayWnd::CSinglePlayWnd()
    : m_bkColour(CColorMgr::GetInstance()->GetColor(kBackgroundColour)),
      m_textColour(CColorMgr::GetInstance()->GetColor(kTextColour)) {
  std::string face = Utf8ToAnsi("微软雅黑");
  // The size is in tenths of a point, so 120 is 12 points.
  m_hFont12 = CreatePointFont(120, face.c_str());
  m_hFont16 = CreatePointFont(160, face.c_str());
  m_hFont10 = CreatePointFont(100, face.c_str());
  // Just an alias of one of the fonts above, which OnSize switches; the destructor therefore
  // deletes three fonts and not this handle.
  m_hStatusFont = m_hFont12;
  m_closeImage.reset(m_imageCache.LoadPng(137));
  m_nextImage.reset(m_imageCache.LoadPng(138));
  m_nextHoverImage.reset(m_imageCache.LoadPng(139));
}

CSinglePlayWnd::~CSinglePlayWnd() {
  // The window goes first, while this object still handles its messages: WM_DESTROY stops the
  // timer and frees the brush and the child buttons.
  if (GetSafeHwnd()) DestroyWindow();
  DeleteObject(m_hFont12);
  DeleteObject(m_hFont16);
  DeleteObject(m_hFont10);
}

void CSinglePlayWnd::SetTitle(const CString& title, const CString& status) {
  m_strTitle = title;
  m_strStatus = status;
  if (GetSafeHwnd()) Invalidate();
}

void CSinglePlayWnd::SetTitleFlag(int show) {
  m_bShowStatus = show;
  if (GetSafeHwnd()) Invalidate();
}

// The two zoom modes exclude each other: setting either one, even to 0, clears the other.
void CSinglePlayWnd::SetDigitalZoomMode(int on) {
  m_bDigitalZoom = on;
  m_b3DZoom = 0;
}

void CSinglePlayWnd::Set3DZoomMode(int on) {
  m_b3DZoom = on;
  m_bDigitalZoom = 0;
}

// Buttons are created at the first show, as they need this window as parent, and are later hidden
// rather than destroyed. Before the window exists just the flag is kept.
void CSinglePlayWnd::ShowPTZButtons(int show) {
  m_bShowPTZ = show;
  if (show && GetSafeHwnd()) {
    for (int i = 0; i < kPtzButtons; ++i) {
      if (m_ptz[i]) continue;
      m_ptz[i] = std::make_unique<CPTZButton>();
      m_ptz[i]->Create(this, kPtzCodes[i], m_ptzRect[i]);
    }
  }
  PlacePTZButtons();
}

void CSinglePlayWnd::PlacePTZButtons() {
  for (int i = 0; i < kPtzButtons; ++i) {
    if (!m_ptz[i]) continue;
    m_ptz[i]->MoveWindow(m_ptzRect[i], TRUE);
    m_ptz[i]->ShowWindow(m_bShowPTZ ? SW_SHOW : SW_HIDE);
  }
}

// The index counts from zero and the label from one, so index 0 reads 1.
void CSinglePlayWnd::ShowCellNumber(int show, int index) {
  if (!GetSafeHwnd()) return;
  if (!m_label) {
    m_label = std::make_unique<CPTZButton>();
    m_label->Create(this, CPTZButton::kNumberLabel, m_labelRect);
  }
  CString text;
  text.Format("%d", index + 1);
  m_label->SetText(text);
  m_label->MoveWindow(m_labelRect, TRUE);
  m_label->ShowWindow(show ? SW_SHOW : SW_HIDE);
  RedrawWindow(m_label->GetSafeHwnd(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CSinglePlayWnd::GetVideoSize(int& width, int& height) const {
  width = m_nVideoWidth;
  height = m_nVideoHeight;
}

// Looks at each visible sibling above this window in the z-order, then does the same for its
// parent and on up. Bounding rectangles are compared, so even a partly covered cell counts as
// obscured.
int CSinglePlayWnd::IsObscured() const {
  HWND self = GetSafeHwnd();
  if (!self) return 0;
  RECT mine;
  ::GetWindowRect(self, &mine);
  for (HWND wnd = self; wnd;) {
    for (HWND prev = GetWindow(wnd, GW_HWNDPREV); prev; prev = GetWindow(prev, GW_HWNDPREV)) {
      if (!::IsWindowVisible(prev)) continue;
      RECT other;
      ::GetWindowRect(prev, &other);
      if (Overlaps(mine, other)) return 1;
    }
    // Tested after the siblings were searched, so the windows lying above the top-level window are
    // taken into account before the walk stops there.
    if (!(GetWindowLongA(wnd, GWL_STYLE) & WS_CHILD)) break;
    wnd = ::GetParent(wnd);
  }
  return 0;
}

void CSinglePlayWnd::OnSize(int width, int height) {
  RECT r{0, 0, width, height};
  m_client = r;
  m_hStatusFont = width >= 300 ? m_hFont16 : m_hFont12;
  // Both boxes are 16 pixels square. In a cell 300 wide the close box spans 279 to 295 and the
  // next box 255 to 271, leaving 8 pixels between them.
  m_closeBox = RECT{r.right - 21, r.top + 5, r.right - 5, r.top + 21};
  m_nextBox = RECT{r.right - 45, r.top + 5, r.right - 29, r.top + 21};
  int w2 = width / 2, h2 = height / 2;
  // Squares of 17 pixels around the border: at width 300 the centred ones span 142 to 159. The
  // last two are stacked on the right edge above the corner button.
  const RECT rects[kPtzButtons] = {
      {w2 - 8, r.bottom - 17, w2 + 9, r.bottom},       {0, r.bottom - 17, 17, r.bottom},
      {0, h2 - 8, 17, h2 + 9},                         {0, 0, 17, 17},
      {w2 - 8, 0, w2 + 9, 17},                         {r.right - 17, 0, r.right, 17},
      {r.right - 17, h2 - 8, r.right, h2 + 9},         {r.right - 17, r.bottom - 17, r.right, r.bottom},
      {r.right - 17, r.bottom - 57, r.right, r.bottom - 40}, {r.right - 17, r.bottom - 82, r.right, r.bottom - 65},
  };
  std::copy(std::begin(rects), std::end(rects), m_ptzRect);
  PlacePTZButtons();
  m_labelRect = RECT{r.right - 17, r.top, r.right, r.top + 17};
  if (m_label) m_label->MoveWindow(m_labelRect, TRUE);
}

// With the flag cleared, the repaint requested here takes the branch that draws the cell's own
// content over the worker's last picture.
void CSinglePlayWnd::EndWorkerDrawing() {
  m_nWorkerDrawing = 0;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// Both branches construct a CPaintDC, since that is what validates the window; without it WM_PAINT
// would keep coming back.
void CSinglePlayWnd::OnPaint() {
  // The worker's last picture stays, also when the window was resized while
  // no new one comes (a paused recording).
  if (m_nWorkerDrawing && !m_bObscured) {
    { CPaintDC done(this); }
    if (::IsWindowVisible(m_hWnd)) ShowForeignPicture(m_hWnd);
    return;
  }
  CPaintDC dc(this);
  RECT rc;
  GetClientRect(&rc);
  // Must stay declared after dc: destruction runs in reverse order, so mem is finished while dc is
  // still valid.
  CMemDCEX mem(&dc, rc);
  mem.FillSolidRect(&rc, m_bkColour);
  mem.SetTextColor(m_textColour);
  mem.SetBkMode(TRANSPARENT);
  if (!m_strTitle.IsEmpty()) {
    HGDIOBJ old = mem.SelectObject(m_hFont10);
    RECT t = rc;
    mem.DrawText(m_strTitle, &t, DT_LEFT | DT_TOP | DT_WORDBREAK);
    mem.SelectObject(old);
  }
  if (m_bShowIcons) {
    Gdiplus::Graphics g(mem.GetSafeHdc());
    // The hover colour is filled before the image is drawn, or it would cover the icon.
    if (m_bCloseHover) mem.FillSolidRect(&m_closeBox, RGB(162, 17, 17));
    if (m_closeImage) g.DrawImage(m_closeImage.get(), m_closeBox.left, m_closeBox.top, 16, 16);
    Gdiplus::Image* next = m_bNextHover ? m_nextHoverImage.get() : m_nextImage.get();
    if (next) g.DrawImage(next, m_nextBox.left, m_nextBox.top, 16, 16);
  }
  if (m_bShowStatus && !m_strStatus.IsEmpty()) {
    HGDIOBJ old = mem.SelectObject(m_hStatusFont);
    RECT s = rc;
    // The text starts 20 pixels above the middle, so in a cell 200 high it begins at 80.
    s.top = (rc.top + rc.bottom) / 2 - 20;
    mem.DrawText(m_strStatus, &s, DT_CENTER | DT_WORDBREAK);
    mem.SelectObject(old);
  }
}

// Sent along with each digital zoom point, so that the parent knows the size of the area in which
// the point was measured.
LPARAM CSinglePlayWnd::ClientSize() const {
  RECT rc;
  GetClientRect(&rc);
  return MakePair(rc.right - rc.left, rc.bottom - rc.top);
}

// While the mouse is captured a drag can leave the window; the worker's
// zoom records take only points inside it.
POINT CSinglePlayWnd::ClampToClient(POINT pt) const {
  // Both ends are included: with a client 300 wide, 320 becomes 300 and -5 becomes 0.
  RECT rc;
  GetClientRect(&rc);
  return POINT{std::clamp(pt.x, rc.left, rc.right), std::clamp(pt.y, rc.top, rc.bottom)};
}

void CSinglePlayWnd::PostToParent(UINT message, WPARAM wParam, LPARAM lParam) const {
  if (CWnd* parent = GetParent()) parent->PostMessage(message, wParam, lParam);
}

void CSinglePlayWnd::OnLButtonDown(POINT pt) {
  if (live::MiniUIEnabled()) SetCapture(GetSafeHwnd());
  // Where it happened, in the parent's coordinates: the parent handles it
  // later, when the pointer may be elsewhere.
  if (CWnd* parent = GetParent()) {
    POINT at = pt;
    ::MapWindowPoints(GetSafeHwnd(), parent->GetSafeHwnd(), &at, 1);
    PostToParent(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  }
  SetFocus();
  if (m_b3DZoom) {
    // A 3D drag just stores its start here, and that point goes out with each later message. A
    // digital zoom instead reports the press at once.
    m_bDragging = true;
    m_dragStart = ClampToClient(pt);
  } else if (m_bDigitalZoom) {
    m_bDragging = true;
    SetCapture(GetSafeHwnd());
    POINT p = ClampToClient(pt);
    PostToParent(WM_DIGITAL_ZOOM_DOWN, WPARAM(MakePair(p.x, p.y)), ClientSize());
  }
}

void CSinglePlayWnd::OnLButtonUp(POINT pt) {
  PostToParent(WM_LBUTTONUP, 0, 0);
  if (live::MiniUIEnabled()) ReleaseCapture();
  if (m_bDragging) {
    m_bDragging = false;
    POINT p = ClampToClient(pt);
    if (m_b3DZoom) {
      PostToParent(WM_ZOOM3D_RELEASE, WPARAM(MakePair(m_dragStart.x, m_dragStart.y)), MakePair(p.x, p.y));
    } else if (m_bDigitalZoom) {
      ReleaseCapture();
      // This last point skips the rate limit of OnMouseMove, so the zoom ends where the button was
      // released even if the final move was dropped.
      PostToParent(WM_DIGITAL_ZOOM_MOVE, WPARAM(MakePair(p.x, p.y)), ClientSize());
    }
  }
  // Tested with the raw point: a clamped one could bring a release outside the window back onto an
  // icon.
  if (PtInRect(&m_closeBox, pt)) PostToParent(WM_PLAYBACK_BAR_COMMAND, 11, 0);
  if (PtInRect(&m_nextBox, pt)) PostToParent(WM_PLAYBACK_BAR_COMMAND, 15, 0);
}

void CSinglePlayWnd::OnMouseMove(POINT pt) {
  if (!live::EmbeddedInHost())
    if (HWND main = live::MainWnd()) ::PostMessageA(main, WM_MAIN_MOUSE_MOVE, 0, 0);
  if (live::MiniUIEnabled()) PostToParent(WM_MOUSEMOVE, 0, 0);
  bool closeHover = PtInRect(&m_closeBox, pt), nextHover = PtInRect(&m_nextBox, pt);
  // Repaints on entering or leaving an icon and not on every move.
  if (closeHover != m_bCloseHover || nextHover != m_bNextHover) {
    m_bCloseHover = closeHover;
    m_bNextHover = nextHover;
    Invalidate();
  }
  if (!m_bDragging) return;
  DWORD now = GetTickCount();
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFFB to 5 it gives
  // 10.
  if (now - m_lastMoveTick < kThrottleMs) return;
  m_lastMoveTick = now;
  POINT p = ClampToClient(pt);
  if (m_b3DZoom)
    PostToParent(WM_ZOOM3D_DRAG, WPARAM(MakePair(m_dragStart.x, m_dragStart.y)), MakePair(p.x, p.y));
  else if (m_bDigitalZoom)
    PostToParent(WM_DIGITAL_ZOOM_MOVE, WPARAM(MakePair(p.x, p.y)), ClientSize());
}

void CSinglePlayWnd::OnMouseWheel(short delta, POINT screenPt) {
  if (!m_bDigitalZoom || m_b3DZoom) return;
  DWORD now = GetTickCount();
  if (now - m_lastWheelTick < kThrottleMs) return;
  m_lastWheelTick = now;
  // Wheel messages carry screen coordinates, unlike the other mouse messages, so the point is
  // converted before it is clamped.
  ScreenToClient(&screenPt);
  POINT p = ClampToClient(screenPt);
  PostToParent(delta > 0 ? WM_DIGITAL_ZOOM_WHEEL_UP : WM_DIGITAL_ZOOM_WHEEL_DOWN, WPARAM(MakePair(p.x, p.y)),
               ClientSize());
}

LRESULT CSinglePlayWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // The worker that draws into the window reports the picture size.
      AdmitMessages(m_hWnd, {WM_VIDEO_SIZE});
      m_hBkBrush = CreateSolidBrush(m_bkColour);
      // The covered state is refreshed every half second, so painting can follow a change that
      // much later.
      SetTimer(kObscuredTimer, 500);
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_SIZE:
      OnSize(LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam)));
      return 0;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased. OnPaint fills it itself, and erasing here would wipe the
      // worker's picture.
      return 1;
    case WM_TIMER:
      if (wParam == kObscuredTimer) {
        const int was = m_bObscured;
        m_bObscured = IsObscured();
        // Uncovered (the resize outline went): the worker's last picture is
        // shown again rather than what was painted while it was covered.
        if (was && !m_bObscured && m_nWorkerDrawing) Invalidate(FALSE);
      }
      return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(PointOf(lParam)); return 0;
    case WM_LBUTTONUP: OnLButtonUp(PointOf(lParam)); return 0;
    case WM_MOUSEMOVE: OnMouseMove(PointOf(lParam)); return 0;
    case WM_MOUSEWHEEL:
      OnMouseWheel(short(HIWORD(wParam)), PointOf(lParam));
      return 1;
    case WM_RBUTTONDOWN: PostToParent(WM_RBUTTONDOWN, 0, 0); return 0;
    case WM_LBUTTONDBLCLK: PostToParent(WM_LBUTTONDBLCLK, 0, 0); return 0;
    case WM_PTZ_BUTTON: PostToParent(message, wParam, lParam); return 0;
    case 2034:
      // Kept for GetVideoSize and also passed on, so the parent learns of the size without asking.
      m_nVideoWidth = int(wParam);
      m_nVideoHeight = int(lParam);
      PostToParent(message, wParam, lParam);
      return 0;
    case WM_COPYDATA: {
      auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      // The size is checked before the integer is read, and the value is copied because the
      // sender's data is valid just during this message.
      if (cds && cds->dwData == kWorkerDrawingData && cds->lpData && cds->cbData >= sizeof(int32_t))
        m_nWorkerDrawing = *static_cast<const int32_t*>(cds->lpData);
      return CWnd::WindowProc(message, wParam, lParam);
    }
    case WM_DESTROY:
      KillTimer(kObscuredTimer);
      if (m_hBkBrush) DeleteObject(m_hBkBrush);
      m_hBkBrush = 0;
      // The children are released while their parent window still exists. Empty pointers also let
      // a later show create them again.
      for (auto& b : m_ptz) b.reset();
      m_label.reset();
      return CWnd::WindowProc(message, wParam, lParam);
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
