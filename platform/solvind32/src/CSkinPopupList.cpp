/*
 * Shows rows in a pop-up window of its own and hands the index of the picked row to a callback.
 * Open ties a heap object to the window through its user data, and WM_NCDESTROY deletes it, so
 * closing always means destroying the window. Capture and focus bring mouse and keys to Proc,
 * which changes hover_ and top_ and asks for a repaint. Painting, hit testing and scrolling share
 * one layout, measured from top_, the first row shown. Each thread has at most one pop-up open,
 * kept in t_open.
 */
#include "CSkinPopupList.h"

#include <algorithm>

#include "winapi/Canvas.h"

namespace {

constexpr const char* kClass = "SkinPopupList";
constexpr int kPadding = 2;

thread_local HWND t_open = 0;

// The static runs the registration once per process, and a failure is remembered too. The class
// starts with DefWindowProcA because Open installs Proc only after the object is attached.
bool Register() {
  static bool done = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = kClass;
    return RegisterClassA(&wc) != 0;
  }();
  return done;
}

void Fill(HDC hdc, const RECT& r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(hdc, &r, b);
  DeleteObject(b);
}

// Null before Open attaches the object and again from WM_NCDESTROY on. The cast is unchecked, so
// hwnd must be a window made by Open.
CSkinPopupList* Of(HWND hwnd) { return reinterpret_cast<CSkinPopupList*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)); }

}  // namespace

CSkinPopupList::CSkinPopupList(HWND owner, std::vector<SkinPopupRow> rows, const SkinPopupStyle& style, int current,
                               Chosen chosen, Closed closed)
    : owner_(owner),
      rows_(std::move(rows)),
      style_(style),
      hover_(current),
      current_(current),
      chosen_(std::move(chosen)),
      closed_(std::move(closed)) {}

HWND CSkinPopupList::Open(HWND owner, std::vector<SkinPopupRow> rows, const SkinPopupStyle& style, POINT at,
                          int below, int current, Chosen chosen, Closed closed) {
  // On this early return, and when the window cannot be created, neither callback is ever called.
  if (rows.empty() || !Register()) return 0;
  // The old pop-up is destroyed synchronously, so its closed callback has run before the new list
  // exists.
  if (t_open != 0) Close(t_open);
  auto* list = new CSkinPopupList(owner, std::move(rows), style, current, std::move(chosen), std::move(closed));
  int w = list->Width(), h = list->Height();
  if (list->style_.maxRows > 0 && current >= list->style_.maxRows) {
    // Brings the current row into view without leaving blank space at the end: with 20 rows,
    // maxRows 8 and current 15, top_ is min(15, 12) = 12, showing rows 12 to 19.
    list->top_ = std::min(current, static_cast<int>(list->rows_.size()) - list->style_.maxRows);
  }
  // An align value of 0 puts the left edge at the point, 1 the centre and 2 the right edge; alignY
  // does the same vertically.
  at.x -= list->style_.alignX * w / 2;
  at.y -= list->style_.alignY * h / 2;
  // Keep on the monitor: above the control when there is no room beneath,
  // to the left when there is none on the right.
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  GetMonitorInfoA(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &mi);
  RECT work = mi.rcWork;
  // `below` is the height to step over when flipping up. With at.y 1000, h 200, below 24 and a
  // work area of 0 to 1040, the top becomes 776 and the pop-up ends at 976, 24 above the point.
  if (at.y + h > work.bottom && at.y - below - h >= work.top) at.y -= below + h;
  // The inner max keeps the upper bound from falling under the lower one, which std::clamp does
  // not allow; a pop-up taller than the work area starts at its top.
  at.y = std::clamp<LONG>(at.y, work.top, std::max<LONG>(work.top, work.bottom - h));
  at.x = std::clamp<LONG>(at.x, work.left, std::max<LONG>(work.left, work.right - w));
  HWND hwnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClass, "", WS_POPUP, at.x, at.y,
                              w, h, owner, 0, 0, nullptr);
  if (hwnd == 0) {
    delete list;
    return 0;
  }
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(list));
  SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CSkinPopupList::Proc));
  t_open = hwnd;
  ShowWindow(hwnd, SW_SHOWNA);
  // Every click comes here, so one outside closes the pop-up; the keys too.
  SetCapture(hwnd);
  SetFocus(hwnd);
  return hwnd;
}

HWND CSkinPopupList::Current() { return t_open; }

void CSkinPopupList::Close(HWND popup) {
  if (popup != 0 && Of(popup) != nullptr) DestroyWindow(popup);
}

bool CSkinPopupList::RowPoint(HWND popup, int row, POINT* pt) {
  CSkinPopupList* list = Of(popup);
  if (list == nullptr || row < 0 || row >= static_cast<int>(list->rows_.size())) return false;
  int top = list->RowTop(row);
  int h = list->rows_[size_t(row)].separator ? list->style_.separatorHeight : list->style_.rowHeight;
  // Rows scrolled out of view have no point: those above top_ start at a negative offset, later
  // ones end past the height.
  if (top < 0 || top + h > list->Height()) return false;
  *pt = POINT{list->Width() / 2, top + h / 2};
  return true;
}

int CSkinPopupList::RowOfId(HWND popup, UINT id) {
  CSkinPopupList* list = Of(popup);
  if (list == nullptr) return -1;
  for (size_t i = 0; i < list->rows_.size(); ++i) {
    if (!list->rows_[i].separator && list->rows_[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

int CSkinPopupList::Width() const {
  if (style_.fixedWidth > 0) return style_.fixedWidth;
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = style_.font ? SelectObject(dc, style_.font) : 0;
  int widest = 0;
  for (const SkinPopupRow& r : rows_) {
    SIZE s{};
    GetTextExtentPoint32A(dc, r.text.c_str(), static_cast<int>(r.text.size()), &s);
    widest = std::max(widest, static_cast<int>(s.cx));
  }
  if (old) SelectObject(dc, old);
  DeleteDC(dc);
  return std::max(style_.minWidth, widest + style_.textIndent * 2 + kPadding * 2);
}

int CSkinPopupList::Height() const {
  int n = static_cast<int>(rows_.size());
  int shown = style_.maxRows > 0 ? std::min(n, style_.maxRows) : n;
  int h = kPadding * 2;
  for (int i = top_; i < top_ + shown && i < n; ++i) h += rows_[size_t(i)].separator ? style_.separatorHeight : style_.rowHeight;
  // A scrolling list has a fixed height whatever mix of separators is in view, so the window need
  // not be resized as top_ changes.
  if (style_.maxRows > 0 && n > style_.maxRows) h = kPadding * 2 + style_.maxRows * style_.rowHeight;
  return h;
}

// Works for rows above top_ as well, by subtracting their heights: with rows of 20, row top_ - 1
// gives 2 - 20 = -18.
int CSkinPopupList::RowTop(int row) const {
  int y = kPadding;
  if (row >= top_) {
    for (int i = top_; i < row; ++i) y += rows_[size_t(i)].separator ? style_.separatorHeight : style_.rowHeight;
  } else {
    for (int i = row; i < top_; ++i) y -= rows_[size_t(i)].separator ? style_.separatorHeight : style_.rowHeight;
  }
  return y;
}

int CSkinPopupList::RowAt(int y) const {
  for (int i = top_; i < static_cast<int>(rows_.size()); ++i) {
    int top = RowTop(i);
    int h = rows_[size_t(i)].separator ? style_.separatorHeight : style_.rowHeight;
    if (y >= top && y < top + h) return i;
  }
  return -1;
}

bool CSkinPopupList::Choosable(int row) const {
  return row >= 0 && row < static_cast<int>(rows_.size()) && rows_[size_t(row)].enabled && !rows_[size_t(row)].separator;
}

void CSkinPopupList::Paint(HWND hwnd) {
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT all{};
  GetClientRect(hwnd, &all);
  Fill(hdc, all, style_.back);
  HGDIOBJ old = style_.font ? SelectObject(hdc, style_.font) : 0;
  SetBkMode(hdc, TRANSPARENT);
  int saved = SaveDC(hdc);
  // Keeps a partly visible last row off the one-pixel border; RestoreDC lifts the clip before the
  // frame is drawn.
  IntersectClipRect(hdc, 1, 1, all.right - 1, all.bottom - 1);
  for (int i = top_; i < static_cast<int>(rows_.size()); ++i) {
    const SkinPopupRow& row = rows_[size_t(i)];
    int top = RowTop(i);
    if (top >= all.bottom) break;
    if (row.separator) {
      Fill(hdc, RECT{6, top + style_.separatorHeight / 2, all.right - 6, top + style_.separatorHeight / 2 + 1},
           style_.border);
      continue;
    }
    RECT r{kPadding, top, all.right - kPadding, top + style_.rowHeight};
    COLORREF colour = row.enabled ? style_.text : RGB(0xA8, 0xAE, 0xB6);
    if (i == current_ && style_.chosen != CLR_INVALID) {
      Fill(hdc, r, i == hover_ ? RGB(0x24, 0x5E, 0xAE) : style_.chosen);
      colour = RGB(0xFF, 0xFF, 0xFF);
    } else if (i == hover_ && row.enabled) {
      Fill(hdc, r, style_.hover);
    }
    r.left += style_.textIndent;
    SetTextColor(hdc, colour);
    DrawTextA(hdc, row.text.c_str(), static_cast<int>(row.text.size()), &r,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  RestoreDC(hdc, saved);
  HBRUSH line = CreateSolidBrush(style_.border);
  FrameRect(hdc, &all, line);
  DeleteObject(line);
  if (old) SelectObject(hdc, old);
  EndPaint(hwnd, &ps);
}

void CSkinPopupList::Scroll(HWND hwnd, int rows) {
  int n = static_cast<int>(rows_.size());
  if (style_.maxRows <= 0 || n <= style_.maxRows) return;
  top_ = std::clamp(top_ + rows, 0, n - style_.maxRows);
  InvalidateRect(hwnd, nullptr, FALSE);
}

void CSkinPopupList::Move(HWND hwnd, int step) {
  int n = static_cast<int>(rows_.size());
  int at = hover_;
  for (int tries = 0; tries < n; ++tries) {
    // Wraps at both ends: with 5 rows, a step of 1 from row 4 gives (4 + 1 + 5) % 5 = 0. With no
    // row hovered it starts at the first or last. The loop is bounded by n, so a list without a
    // choosable row ends too.
    at = at < 0 ? (step > 0 ? 0 : n - 1) : (at + step + n) % n;
    if (Choosable(at)) break;
  }
  if (!Choosable(at)) return;
  hover_ = at;
  if (style_.maxRows > 0) {
    if (at < top_) top_ = at;
    // Scrolls just far enough: with maxRows 8 and top_ 0, moving to row 10 sets top_ to 3.
    if (at >= top_ + style_.maxRows) top_ = at - style_.maxRows + 1;
  }
  InvalidateRect(hwnd, nullptr, FALSE);
}

void CSkinPopupList::Choose(HWND hwnd, int row) {
  if (!Choosable(row)) return;
  // Copied because destroying the window deletes this object and its members. The closed callback
  // therefore runs before the chosen one.
  Chosen chosen = chosen_;
  DestroyWindow(hwnd);  // the list is gone after this
  if (chosen) chosen(row);
}

LRESULT CSkinPopupList::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CSkinPopupList* list = Of(hwnd);
  if (list == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  RECT client{};
  GetClientRect(hwnd, &client);
  switch (message) {
    case WM_PAINT: list->Paint(hwnd); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEMOVE: {
      // With the capture held, moves outside the window arrive too and clear the hover.
      int at = PtInRect(&client, pt) ? list->RowAt(pt.y) : -1;
      if (at != list->hover_) {
        list->hover_ = at;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // A press outside closes the pop-up and goes no further, as with the
      // platform's menus.
      if (!PtInRect(&client, pt)) DestroyWindow(hwnd);
      return 0;
    case WM_LBUTTONUP:
      // A release outside is ignored, so letting go of the button that opened the pop-up does not
      // close it.
      if (PtInRect(&client, pt)) list->Choose(hwnd, list->RowAt(pt.y));
      return 0;
    case WM_MOUSEWHEEL: list->Scroll(hwnd, static_cast<short>(HIWORD(wParam)) > 0 ? -1 : 1); return 0;
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_ESCAPE: DestroyWindow(hwnd); break;
        case VK_UP: list->Move(hwnd, -1); break;
        case VK_DOWN: list->Move(hwnd, 1); break;
        case VK_HOME:
          // Clearing the hover makes Move start from the end its step implies, skipping rows that
          // cannot be chosen.
          list->hover_ = -1;
          list->Move(hwnd, 1);
          break;
        case VK_END:
          list->hover_ = -1;
          list->Move(hwnd, -1);
          break;
        case VK_RETURN:
        case VK_SPACE: list->Choose(hwnd, list->hover_); break;
        default: break;
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the mouse (a drag, a dialog): the pop-up goes.
      if (static_cast<HWND>(lParam) != hwnd) PostMessageA(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_DESTROY:
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_NCDESTROY: {
      // Detaching the object and clearing t_open come before the callback, so closed may open
      // another pop-up. It is moved out first because the delete would destroy it.
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      if (t_open == hwnd) t_open = 0;
      Closed closed = std::move(list->closed_);
      delete list;
      if (closed) closed();
      return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}
