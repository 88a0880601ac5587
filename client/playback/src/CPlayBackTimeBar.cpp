/*
 * Draws the playback time bar and passes its mouse, wheel and menu messages to model_, which holds
 * the scale, scroll position, tracks and marks. What the model wants to tell others comes back
 * through Post and goes to the parent window. OnPaint builds the picture in a memory DC: ruler
 * first, then one row after another, then the centre line in sync mode. The fonts and pens are
 * made in OnCreate, shared by the paint methods and freed in OnDestroy, so painting depends on a
 * created window.
 */
#include "playback/CPlayBackTimeBar.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "core/ColorMgr.h"
#include "core/SystemHelpers.h"
#include "live/CMemDCEX.h"
#include "solvind32/Solvind32.h"
#include "winapi/Canvas.h"

namespace {

// Used for segments whose type differs from the track's active type.
constexpr COLORREF kOtherTypeColor = RGB(225, 227, 226);

COLORREF Colour(int id) { return CColorMgr::GetInstance()->GetColor(id); }

// FillRect leaves out the right and bottom edges, so a fill from y + 1 to y + 15 colours 14 pixel
// rows. The brush lives for this one call.
void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  RECT rc{left, top, right, bottom};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rc, brush);
  DeleteObject(brush);
}

// Draws with the pen currently selected in the DC, so callers select theirs first. LineTo leaves
// out the end point itself.
void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// Labels are in the local time zone of the machine, not in UTC.
std::tm Local(uint32_t t) {
  const time_t tt = t;
  std::tm tm{};
  localtime_r(&tt, &tm);
  return tm;
}

std::string FullTime(uint32_t t) {
  const std::tm tm = Local(t);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

void TextAt(HDC dc, int x, int y, const std::string& text) {
  TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

// The width is measured with the font selected in the DC, so that must be the one the text is
// drawn in. A text 100 pixels wide centred on 300 starts at 250.
void TextCentredOn(HDC dc, int x, int top, const std::string& text) {
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  TextAt(dc, x - size.cx / 2, top, text);
}

}  // namespace

BEGIN_MESSAGE_MAP(CPlayBackTimeBar, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEMOVE()
  ON_WM_RBUTTONDOWN()
  ON_MESSAGE(WM_MOUSEWHEEL, &CPlayBackTimeBar::OnMouseWheelMsg)
  ON_MESSAGE(WM_SKIN_MENU_COMMAND, &CPlayBackTimeBar::OnMenuCommandMsg)
END_MESSAGE_MAP()

CPlayBackTimeBar::CPlayBackTimeBar()
    : model_([this](unsigned msg, intptr_t w, intptr_t l) { Post(msg, w, l); }, {},
             [] { return static_cast<uint32_t>(GetTickCount()); }) {}

// The handles may already have been freed by WM_DESTROY. OnDestroy sets them to 0, so this second
// run finds nothing to delete.
CPlayBackTimeBar::~CPlayBackTimeBar() { OnDestroy(); }

BOOL CPlayBackTimeBar::CreateBar(CWnd* parent, const RECT& rect, UINT id) {
  return CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

// A notice is dropped when the bar has no window or no parent. For WM_SELECT_CELL the first
// parameter is replaced by the bar's own window handle, whatever the model passed. Posting lets
// the model finish its work before the parent reacts.
void CPlayBackTimeBar::Post(unsigned msg, intptr_t wParam, intptr_t lParam) {
  CWnd* parent = m_hWnd != 0 ? GetParent() : nullptr;
  if (parent == nullptr) return;
  if (msg == WM_SELECT_CELL) wParam = static_cast<intptr_t>(m_hWnd);
  parent->PostMessage(msg, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
}

int CPlayBackTimeBar::OnCreate(LPCREATESTRUCT) {
  // fontA_ is the lighter face for the ruler, fontB_ the bold one for the row numbers.
  fontA_ = CreateFontA(14, 5, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  fontB_ = CreateFontA(15, 6, 0, 0, 700, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  rulerPen_ = CreatePen(PS_SOLID, 1, Colour(5));
  centrePen_ = CreatePen(PS_SOLID, 1, Colour(1));
  trackPen_ = CreatePen(PS_SOLID, 1, Colour(2));
  // The two dashed pens tell marks apart: editPen_ is for the track whose mark is being edited,
  // markPen_ for the others.
  markPen_ = CreatePen(PS_DASH, 1, Colour(3));
  editPen_ = CreatePen(PS_DASH, 1, Colour(4));
  // The menu is looked up in the current skin, not created, so OnDestroy leaves it alone.
  menu_ = Skin_FindMenu(Skin_GetCurrent(), "PopupMenuNuvesk");
  return 0;
}

void CPlayBackTimeBar::OnDestroy() {
  // The loop goes over the addresses of the handles, not their values, so that it can also set the
  // members to 0.
  for (HGDIOBJ* object : {reinterpret_cast<HGDIOBJ*>(&fontA_), reinterpret_cast<HGDIOBJ*>(&fontB_),
                          reinterpret_cast<HGDIOBJ*>(&rulerPen_), reinterpret_cast<HGDIOBJ*>(&centrePen_),
                          reinterpret_cast<HGDIOBJ*>(&trackPen_), reinterpret_cast<HGDIOBJ*>(&markPen_),
                          reinterpret_cast<HGDIOBJ*>(&editPen_)}) {
    if (*object != 0) DeleteObject(*object);
    *object = 0;
  }
}

void CPlayBackTimeBar::OnSize(UINT, int cx, int cy) {
  model_.Resize(cx, cy);
  Invalidate(FALSE);
}

// Claims the background as erased. OnPaint covers the bar anyway, and an erase before it would
// flicker.
BOOL CPlayBackTimeBar::OnEraseBkgnd(HDC) { return TRUE; }

void CPlayBackTimeBar::OnPaint() {
  PAINTSTRUCT ps{};
  HDC hdc = ::BeginPaint(m_hWnd, &ps);
  if (hdc == 0) return;
  RECT client{};
  GetClientRect(&client);
  // Covers a paint that comes before the model has a usable size: without a track width, no time
  // could be placed.
  if (model_.TrackArea().Width() <= 0) model_.Resize(client.right, client.bottom);
  {
    // The inner block ends the memory DC before EndPaint, after which hdc may no longer be used.
    CMemDCEX mem(hdc, client);
    Paint(mem.GetSafeHdc());
  }
  ::EndPaint(m_hWnd, &ps);
}

void CPlayBackTimeBar::Paint(HDC dc) {
  PaintRuler(dc);
  const TimeBarRect& c = model_.Client();
  const TimeBarRect& a = model_.TrackArea();
  Fill(dc, c.left, c.top + kTimeBarRulerHeight, c.right, c.bottom, Colour(6));
  // Whole rows scrolled away give the first index: a scroll position of two row heights starts
  // with row 2. The loop includes a.bottom, so the last row may reach beyond the track area.
  int index = model_.GetTrackScrollPos() / kTimeBarRowHeight;
  for (int y = a.top; y <= a.bottom; y += kTimeBarRowHeight, ++index) PaintRow(dc, y, index);
  // Drawn after the rows, which would otherwise paint over it.
  if (model_.GetSyncMode()) {
    SelectObject(dc, centrePen_);
    Line(dc, model_.CentreX(), a.top, model_.CentreX(), a.bottom);
  }
}

void CPlayBackTimeBar::PaintRuler(HDC dc) {
  const TimeBarRect& c = model_.Client();
  const TimeBarRect& a = model_.TrackArea();
  Fill(dc, c.left, c.top, c.right, c.top + kTimeBarRulerHeight, Colour(0));
  SetTextColor(dc, Colour(5));
  SetBkMode(dc, TRANSPARENT);
  SelectObject(dc, fontA_);
  SelectObject(dc, rulerPen_);
  Line(dc, c.left, c.top + 34, c.right, c.top + 34);
  const int level = model_.GetScaleLevel();
  const uint32_t unit = static_cast<uint32_t>(TimeBarModel::kSecondsPerUnit[level]);
  const int unitWidth = model_.UnitWidth();
  // Starts from a tick found for the centre time and steps left while the next tick still fits,
  // then draws rightwards. With x at 250, a unit width of 100 and a left edge of 0, it steps back
  // to 150 and 50 and draws 50, 150, 250 and on.
  uint32_t t = TimeBarModel::FirstTick(model_.Centre(), level);
  int x = model_.TimeToX(t);
  // A unit width of 0 would keep both loops from ever ending.
  if (model_.GetVisibleSpan() > 0 && unitWidth > 0) {
    while (x - unitWidth >= c.left) {
      x -= unitWidth;
      t -= unit;
    }
    for (; x <= a.right; x += unitWidth, t += unit) {
      Line(dc, x, c.top + 18, x, c.top + 35);
      const std::tm tm = Local(t);
      char label[48];
      // At level 5 the ticks carry dates; at the other levels they carry the time of day.
      if (level == 5) std::snprintf(label, sizeof label, "%d-%d-%d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
      else std::snprintf(label, sizeof label, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
      TextAt(dc, x + 5, c.top + 15, label);
      // Puts the date above the first tick of a day. With a unit of 3600 seconds, a tick 0 seconds
      // into the day passes and the one at 3600 does not. Sync mode uses this line for the centre
      // time instead.
      if (!model_.GetSyncMode() && level < 5 && t - TimeBarDayStart(t, t) < unit) {
        std::snprintf(label, sizeof label, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
        TextAt(dc, x, c.top, label);
      }
    }
  }
  if (model_.GetSyncMode()) {
    TextCentredOn(dc, model_.CentreX(), c.top, FullTime(model_.Centre()));
    return;
  }
  // The pointer is read at paint time, not taken from the last mouse move, so a repaint after it
  // has left the track area drops the hover time.
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  const bool inside = cursor.x >= a.left && cursor.x < a.right && cursor.y >= a.top && cursor.y < a.bottom;
  if (inside && model_.HoverTime() != 0) TextCentredOn(dc, model_.TimeToX(model_.HoverTime()), c.top, FullTime(model_.HoverTime()));
  else model_.ResetHover();
}

// The number and background are drawn for rows without a valid track too, so the grid stays
// filled. Segments, mark and position follow in that order, each over the one before.
void CPlayBackTimeBar::PaintRow(HDC dc, int y, int index) {
  const TimeBarRect& a = model_.TrackArea();
  // Rows below the first start one pixel lower, which leaves a thin line of the bar's background
  // between them.
  const int top = y == a.top ? y : y + 1;
  Fill(dc, a.left, top, a.right, y + 15, Colour(index == model_.GetSelectedTrack() ? 7 : 8));
  Fill(dc, 1, y + 1, a.left - 1, y + 15, Colour(9));
  SelectObject(dc, fontB_);
  SetTextColor(dc, Colour(10));
  RECT label{1, y + 1, a.left - 1, y + 15};
  const std::string number = std::to_string(index);
  DrawTextA(dc, number.c_str(), static_cast<int>(number.size()), &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (!model_.IsValidTrack(index)) return;
  const TIMEBAR_TRACK& track = model_.Track(index);
  PaintSegments(dc, y, track);
  PaintMark(dc, y, index, track);
  PaintPosition(dc, y, track);
}

void CPlayBackTimeBar::PaintSegments(HDC dc, int y, const TIMEBAR_TRACK& track) {
  const TimeBarRect& a = model_.TrackArea();
  if (track.progress) {
    Fill(dc, a.left, y + 1, a.right, y + 15, Colour(11));
    return;
  }
  const uint32_t lo = model_.VisibleBegin(), hi = model_.VisibleEnd();
  // Segments are cut to the visible span before conversion to pixels. With 1000 to 2000 visible,
  // one from 900 to 1100 is drawn from 1000 to 1100, and one ending at 900 is skipped.
  auto draw = [&](const TIMEBAR_SEGMENT& s, COLORREF colour) {
    if (s.end < lo || s.begin > hi) return;
    const uint32_t b = s.begin < lo ? lo : s.begin, e = s.end > hi ? hi : s.end;
    Fill(dc, model_.TimeToX(b), y + 1, model_.TimeToX(e), y + 15, colour);
  };
  // An active type of -1 means no distinction is made, and segments of type -1 never count as
  // other. The others are drawn first so that they cannot cover the active ones.
  const bool typed = track.activeType != -1;
  auto other = [&](const TIMEBAR_SEGMENT& s) { return typed && s.type != -1 && s.type != track.activeType; };
  for (const TIMEBAR_SEGMENT& s : track.segments)
    if (other(s)) draw(s, kOtherTypeColor);
  for (const TIMEBAR_SEGMENT& s : track.segments)
    if (!other(s)) draw(s, Colour(11));
}

// A begin or end of 0 means the track has no mark.
void CPlayBackTimeBar::PaintMark(HDC dc, int y, int index, const TIMEBAR_TRACK& track) {
  if (!model_.GetMarkMode() || track.markBegin == 0 || track.markEnd == 0) return;
  const uint32_t lo = model_.VisibleBegin(), hi = model_.VisibleEnd();
  if (track.markEnd < lo || track.markBegin > hi) return;
  const TimeBarRect& a = model_.TrackArea();
  SelectObject(dc, index == model_.EditedMarkTrack() ? editPen_ : markPen_);
  // An end outside the visible span gets no upright line: the two long lines run to the edge of
  // the track area, which shows that the mark goes on.
  const bool beginIn = track.markBegin >= lo, endIn = track.markEnd <= hi;
  const int x0 = beginIn ? model_.TimeToX(track.markBegin) : a.left;
  const int x1 = endIn ? model_.TimeToX(track.markEnd) : a.right;
  Line(dc, x0, y + 1, x1, y + 1);
  Line(dc, x0, y + 14, x1, y + 14);
  if (beginIn) Line(dc, x0, y + 1, x0, y + 14);
  if (endIn) Line(dc, x1, y + 1, x1, y + 14);
}

void CPlayBackTimeBar::PaintPosition(HDC dc, int y, const TIMEBAR_TRACK& track) {
  const TimeBarRect& a = model_.TrackArea();
  SelectObject(dc, trackPen_);
  if (track.progress) {
    if (track.spanEnd != 0) {
      const int x = a.left + static_cast<int>(a.Width() * (static_cast<double>(track.currentTime) / track.spanEnd));
      Line(dc, x, y + 1, x, y + 15);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%u / %u", track.currentTime, track.spanEnd);
    RECT rc{a.right - 100, y, a.right, y + 15};
    SetTextColor(dc, Colour(10));
    DrawTextA(dc, text, -1, &rc, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    return;
  }
  // In sync mode the centre line drawn by Paint stands for the position of all tracks.
  if (model_.GetSyncMode()) return;
  const int x = model_.TimeToX(track.currentTime);
  Line(dc, x, y + 1, x, y + 15);
}

// The capture keeps move and button-up messages coming when a drag leaves the bar. The focus is
// needed for the wheel, whose messages go to the focused window.
void CPlayBackTimeBar::OnLButtonDown(UINT, POINT pt) {
  ::SetCapture(m_hWnd);
  ::SetFocus(m_hWnd);
  model_.OnLButtonDown(pt.x, pt.y);
  Invalidate(FALSE);
}

void CPlayBackTimeBar::OnLButtonUp(UINT, POINT pt) {
  const bool repaint = model_.OnLButtonUp(pt.x, pt.y);
  // Pairs with the capture taken on button down, so it runs whether or not a repaint is needed.
  ReleaseCapture();
  if (repaint) Invalidate(FALSE);
}

void CPlayBackTimeBar::OnLButtonDblClk(UINT, POINT pt) {
  if (model_.OnLButtonDblClk(pt.x, pt.y)) Invalidate(FALSE);
}

void CPlayBackTimeBar::OnMouseMove(UINT, POINT pt) {
  if (model_.OnMouseMove(pt.x, pt.y)) Invalidate(FALSE);
}

// Without the skin's menu a right click only selects the track.
void CPlayBackTimeBar::OnRButtonDown(UINT, POINT pt) {
  const TimeBarModel::MenuChoice choice = model_.OnRButtonDown(pt.x, pt.y);
  Invalidate(FALSE);
  if (!choice.show || menu_ == nullptr) return;
  SkinMenu_EnableItemByPosition(menu_, 0, choice.item0);
  SkinMenu_EnableItemByPosition(menu_, 1, choice.item1);
  POINT cursor{0, 0};
  GetCursorPos(&cursor);
  RECT monitor{};
  GetMonitorRect(monitor, &cursor);
  // An empty rectangle means no monitor was found for the pointer, and no menu is opened.
  if (monitor.right <= monitor.left) return;
  SkinMenu_TrackPopup(menu_, 4, monitor.left > 0 ? cursor.x + 1 : cursor.x - 1, cursor.y, m_hWnd);
}

LRESULT CPlayBackTimeBar::OnMouseWheelMsg(WPARAM wParam, LPARAM) {
  // The cast to 16 bits with sign keeps the direction: 0xFF88 becomes -120, not 65416.
  return model_.OnMouseWheel(static_cast<int16_t>(HIWORD(wParam)));
}

LRESULT CPlayBackTimeBar::OnMenuCommandMsg(WPARAM wParam, LPARAM) {
  model_.OnMenuCommand(static_cast<int>(wParam));
  return 0;
}
