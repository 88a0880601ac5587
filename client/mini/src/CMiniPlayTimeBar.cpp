/*
 * Shows a one-track time ruler with coloured recording segments, an optional marked span and a
 * centre line. Mouse input and the public setters go into model_, which holds the times and
 * geometry; the model answers through the callback given in the constructor, and Post hands its
 * messages to the parent window. Painting only reads the model back, so a change becomes visible
 * once Invalidate has led to OnPaint. The parent learns the time under the centre line from
 * PostCentre, which follows changes that can move it. The font and pens live from OnCreate to
 * OnDestroy.
 */
#include "mini/CMiniPlayTimeBar.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "live/CMemDCEX.h"
#include "winapi/Canvas.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRulerText = RGB(108, 108, 108);
constexpr COLORREF kOtherType = RGB(225, 227, 226);
constexpr COLORREF kSegment = RGB(135, 178, 232);

// FillRect leaves out the right and bottom edges, so two areas sharing a coordinate meet without
// overlapping. The brush lasts for one call only.
void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  RECT rc{left, top, right, bottom};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rc, brush);
  DeleteObject(brush);
}

// Draws with whatever pen the caller has selected. LineTo leaves out the end point itself.
void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

}  // namespace

BEGIN_MESSAGE_MAP(CMiniPlayTimeBar, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEMOVE()
  ON_MESSAGE(WM_MOUSEWHEEL, &CMiniPlayTimeBar::OnMouseWheelMsg)
END_MESSAGE_MAP()

CMiniPlayTimeBar::CMiniPlayTimeBar()
    : model_([this](unsigned msg, intptr_t w, intptr_t l) { Post(msg, w, l); }, {},
             [] { return static_cast<uint32_t>(GetTickCount()); }) {
  // There is a single track, so the other methods address it as index 0.
  TimeBarLayout layout;
  layout.rulerHeight = kRulerHeight;
  layout.labelWidth = 0;
  layout.unitPixels = kUnitPixels;
  layout.oneTrack = true;
  model_.SetLayout(layout);
  model_.SetTrackCount(1);
}

// The window is destroyed while the object is still whole, so its messages reach these handlers.
// OnDestroy may then run a second time, which does nothing because the first run set the handles
// to 0.
CMiniPlayTimeBar::~CMiniPlayTimeBar() {
  if (GetSafeHwnd()) DestroyWindow();
  OnDestroy();
}

BOOL CMiniPlayTimeBar::CreateBar(CWnd* parent) {
  RECT r{0, 0, 10, 10};
  return CreateEx(0, nullptr, "TimeBar", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP, r, parent, kId);
}

// The track's selection and the page's scroll position mean nothing here;
// while panning the panel learns the centre instead.
void CMiniPlayTimeBar::Post(unsigned msg, intptr_t wParam, intptr_t lParam) {
  if (msg == WM_SELECT_CELL) return;
  // The model is set up in the constructor, before there is a window, so a callback can come with
  // nobody to tell.
  CWnd* parent = m_hWnd != 0 ? GetParent() : nullptr;
  if (parent == nullptr) return;
  parent->PostMessage(msg, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
  // Dragging moves the centre, so the parent gets the new time right after the scroll message.
  if (msg == WM_TIMEBAR_SCROLL && model_.Dragging()) PostCentre();
}

// The time travels in wParam. It is posted, not sent, so the parent handles it after the current
// call has returned.
void CMiniPlayTimeBar::PostCentre() {
  if (CWnd* parent = m_hWnd != 0 ? GetParent() : nullptr)
    parent->PostMessage(WM_TIMEBAR_TIME, static_cast<WPARAM>(model_.Centre()), 0);
}

// Flags and position go out as 0, so the receiver has to ask for the pointer position itself.
void CMiniPlayTimeBar::PostToMain(UINT message) {
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(message, 0, 0);
}

void CMiniPlayTimeBar::SetRange(uint32_t begin, uint32_t end) {
  model_.SetTrackRange(0, begin, end);
  PostCentre();
  if (m_hWnd != 0) Invalidate(FALSE);
}

void CMiniPlayTimeBar::Clear() {
  model_.ClearTrack(0);
  if (m_hWnd != 0) Invalidate(FALSE);
}

// The type matters only for the colour: PaintSegments compares it with the track's active type.
void CMiniPlayTimeBar::AddSegment(uint32_t begin, uint32_t end, int type) {
  model_.AddTrackSegment(0, begin, end, 0, type);
  if (m_hWnd != 0) Invalidate(FALSE);
}

void CMiniPlayTimeBar::SetScaleLevel(int level) {
  model_.SetScaleLevel(level);
  if (m_hWnd != 0) Invalidate(FALSE);
}

void CMiniPlayTimeBar::SetTime(uint32_t t) {
  model_.SetSyncTime(t);
  // If the centre differs from t after the call, the time did not become the centre, and neither
  // the parent nor the picture is updated.
  if (model_.Centre() != t) return;
  PostCentre();
  if (m_hWnd != 0) Invalidate(FALSE);
}

void CMiniPlayTimeBar::SetMarkMode(int mode) {
  model_.SetMarkMode(mode);
  if (m_hWnd != 0) Invalidate(FALSE);
}

int CMiniPlayTimeBar::OnCreate(LPCREATESTRUCT) {
  font_ = CreateFontA(14, 5, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  rulerPen_ = CreatePen(PS_SOLID, 1, RGB(84, 120, 154));
  centrePen_ = CreatePen(PS_SOLID, 2, RGB(249, 94, 255));
  markPen_ = CreatePen(PS_DASH, 1, RGB(0, 102, 204));
  PostCentre();
  return 0;
}

void CMiniPlayTimeBar::OnDestroy() {
  // The addresses of the four handles are gathered so that one loop can delete each object and set
  // its handle to 0.
  for (HGDIOBJ* object : {reinterpret_cast<HGDIOBJ*>(&font_), reinterpret_cast<HGDIOBJ*>(&rulerPen_),
                          reinterpret_cast<HGDIOBJ*>(&centrePen_), reinterpret_cast<HGDIOBJ*>(&markPen_)}) {
    if (*object != 0) DeleteObject(*object);
    *object = 0;
  }
}

void CMiniPlayTimeBar::OnSize(UINT, int cx, int cy) {
  // The model needs the new size before the next paint, because every coordinate drawn comes from
  // it.
  model_.Resize(cx, cy);
  PostCentre();
  Invalidate(FALSE);
}

// Claims the background as erased without drawing it. Paint fills the ruler and the track area
// itself, and a separate erase would only flicker.
BOOL CMiniPlayTimeBar::OnEraseBkgnd(HDC) { return TRUE; }

void CMiniPlayTimeBar::OnPaint() {
  PAINTSTRUCT ps{};
  HDC hdc = ::BeginPaint(m_hWnd, &ps);
  if (hdc == 0) return;
  RECT client{};
  GetClientRect(&client);
  {
    // The inner block ends the life of the memory DC before EndPaint gives hdc back.
    CMemDCEX mem(hdc, client);
    Paint(mem.GetSafeHdc());
  }
  ::EndPaint(m_hWnd, &ps);
}

// The order is the stacking order: the white ground comes first, the segments cover it, the mark
// lies over them, and the centre line is drawn last so that nothing hides it.
void CMiniPlayTimeBar::Paint(HDC dc) {
  const TimeBarRect& c = model_.Client();
  PaintRuler(dc);
  Fill(dc, c.left, c.top + kRulerHeight, c.right, c.bottom, kWhite);
  PaintSegments(dc);
  PaintMark(dc);
  SelectObject(dc, centrePen_);
  Line(dc, model_.CentreX(), c.top, model_.CentreX(), c.bottom);
}

void CMiniPlayTimeBar::PaintRuler(HDC dc) {
  const TimeBarRect& c = model_.Client();
  const TimeBarRect& a = model_.TrackArea();
  Fill(dc, c.left, c.top, c.right, c.top + kRulerHeight, kWhite);
  SetTextColor(dc, kRulerText);
  SetBkMode(dc, TRANSPARENT);
  SelectObject(dc, font_);
  SelectObject(dc, rulerPen_);
  Line(dc, c.left, c.top + kRulerHeight - 1, c.right, c.top + kRulerHeight - 1);
  const int level = model_.GetScaleLevel();
  const uint32_t unit = static_cast<uint32_t>(TimeBarModel::kSecondsPerUnit[level]);
  const int unitWidth = model_.UnitWidth();
  // A unit width of 0 would keep both loops below from ever ending, as x would not change.
  if (model_.GetVisibleSpan() <= 0 || unitWidth <= 0) return;
  uint32_t t = TimeBarModel::FirstTick(model_.Centre(), level);
  int x = model_.TimeToX(t);
  // Steps back from the first tick to the leftmost one in view, moving x and t together. With the
  // left edge at 0, a unit of 50 pixels and x at 130, it goes to 80 and 30 and stops, with t two
  // units earlier.
  while (x - unitWidth >= c.left) {
    x -= unitWidth;
    t -= unit;
  }
  for (; x <= a.right; x += unitWidth, t += unit) {
    Line(dc, x, c.top + 3, x, c.top + kRulerHeight);
    const time_t tt = t;
    std::tm tm{};
    localtime_r(&tt, &tm);
    char label[48];
    // Level 5 labels its ticks with dates such as 2024-3-7, the other levels with local times such
    // as 09:05:00.
    if (level == 5) std::snprintf(label, sizeof label, "%d-%d-%d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    else std::snprintf(label, sizeof label, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    TextOutA(dc, x + 5, c.top, label, static_cast<int>(std::strlen(label)));
  }
}

void CMiniPlayTimeBar::PaintSegments(HDC dc) {
  const TIMEBAR_TRACK& track = model_.Track(0);
  const TimeBarRect& a = model_.TrackArea();
  const uint32_t lo = model_.VisibleBegin(), hi = model_.VisibleEnd();
  auto draw = [&](const TIMEBAR_SEGMENT& s, COLORREF colour) {
    // Segments wholly outside the visible span are skipped and the rest are cut to it. With 1000
    // to 2000 in view, a segment from 900 to 1200 is drawn from 1000 to 1200.
    if (s.end < lo || s.begin > hi) return;
    const uint32_t b = s.begin < lo ? lo : s.begin, e = s.end > hi ? hi : s.end;
    Fill(dc, model_.TimeToX(b), a.top, model_.TimeToX(e), a.bottom, colour);
  };
  // An active type of -1 means no type is singled out, so every segment gets the normal colour. A
  // segment whose own type is -1 gets it too.
  const bool typed = track.activeType != -1;
  auto other = [&](const TIMEBAR_SEGMENT& s) { return typed && s.type != -1 && s.type != track.activeType; };
  // Two passes, so that segments of the active type cover the grey ones where they overlap.
  for (const TIMEBAR_SEGMENT& s : track.segments)
    if (other(s)) draw(s, kOtherType);
  for (const TIMEBAR_SEGMENT& s : track.segments)
    if (!other(s)) draw(s, kSegment);
}

void CMiniPlayTimeBar::PaintMark(HDC dc) {
  const TIMEBAR_TRACK& track = model_.Track(0);
  // A 0 at either end means that the mark is not complete, and nothing is drawn.
  if (!model_.GetMarkMode() || track.markBegin == 0 || track.markEnd == 0) return;
  const uint32_t lo = model_.VisibleBegin(), hi = model_.VisibleEnd();
  if (track.markEnd < lo || track.markBegin > hi) return;
  const TimeBarRect& a = model_.TrackArea();
  SelectObject(dc, markPen_);
  // A side line is drawn only where that end of the mark is in view. With 1000 to 2000 in view, a
  // mark from 1500 to 2500 gets its left side, and its top and bottom lines run on to the track's
  // right edge.
  const bool beginIn = track.markBegin >= lo, endIn = track.markEnd <= hi;
  const int x0 = beginIn ? model_.TimeToX(track.markBegin) : a.left;
  const int x1 = endIn ? model_.TimeToX(track.markEnd) : a.right;
  Line(dc, x0, a.top, x1, a.top);
  Line(dc, x0, a.bottom - 1, x1, a.bottom - 1);
  if (beginIn) Line(dc, x0, a.top, x0, a.bottom);
  if (endIn) Line(dc, x1, a.top, x1, a.bottom);
}

// Presses at the left, right and bottom edges belong to the dialog, which
// resizes the player from them.
void CMiniPlayTimeBar::OnLButtonDown(UINT, POINT pt) {
  RECT rc{};
  GetClientRect(&rc);
  // The top edge is not tested. If kEdgeGrip were 4 in a bar 200 wide, x from 0 to 3 and from 196
  // to 199 would go to the main window. pressed_ then stays false, so the model does not see the
  // matching release.
  if (pt.x < rc.left + kEdgeGrip || pt.x >= rc.right - kEdgeGrip || pt.y >= rc.bottom - kEdgeGrip) {
    PostToMain(WM_LBUTTONDOWN);
    return;
  }
  ::SetCapture(m_hWnd);
  ::SetFocus(m_hWnd);
  pressed_ = true;
  model_.OnLButtonDown(pt.x, pt.y);
  Invalidate(FALSE);
}

void CMiniPlayTimeBar::OnLButtonUp(UINT, POINT pt) {
  // Passed on in every case, because a press at an edge was handed to the main window and has to
  // end there.
  PostToMain(WM_LBUTTONUP);
  if (!pressed_) return;
  pressed_ = false;
  model_.OnLButtonUp(pt.x, pt.y);
  ReleaseCapture();
  Invalidate(FALSE);
}

void CMiniPlayTimeBar::OnLButtonDblClk(UINT, POINT pt) {
  // False from the model means the double click changed nothing to show.
  if (!model_.OnLButtonDblClk(pt.x, pt.y)) return;
  Invalidate(FALSE);
  PostCentre();
}

void CMiniPlayTimeBar::OnMouseMove(UINT, POINT pt) {
  PostToMain(WM_MOUSEMOVE);
  if (model_.OnMouseMove(pt.x, pt.y)) Invalidate(FALSE);
}

LRESULT CMiniPlayTimeBar::OnMouseWheelMsg(WPARAM wParam, LPARAM) {
  // The wheel step is the signed high word. Without the cast a step of -120 would be read as 65416
  // and turn the wrong way.
  return model_.OnMouseWheel(static_cast<int16_t>(HIWORD(wParam)));
}
