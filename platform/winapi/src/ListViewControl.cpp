/*
 * Runs a list control with a column header, rows, selection and a scroll thumb. Proc ties one
 * object to each window and passes its messages to Handle, which deals with input and painting and
 * sends the LVM_ range on to OnListMessage. The state is columns_, rows_ and top_, the first row
 * in view; changes to it invalidate the window and Paint draws everything anew. Painting, hit
 * testing and scrolling share kHeaderHeight and kRowHeight, so they must change together. Clicks
 * are reported to the parent through Notify.
 */
#include "ListViewControl.h"

#include <algorithm>
#include <cstring>

namespace {

const COLORREF kBack = RGB(0xFF, 0xFF, 0xFF);
const COLORREF kText = RGB(0x20, 0x20, 0x20);
const COLORREF kHeaderBack = RGB(0xF0, 0xF2, 0xF5);
const COLORREF kHeaderLine = RGB(0xC8, 0xCD, 0xD4);
const COLORREF kGrid = RGB(0xE1, 0xE4, 0xE8);
const COLORREF kSelectedFocus = RGB(0x2B, 0x6C, 0xC4);
const COLORREF kSelectedIdle = RGB(0xCC, 0xD8, 0xEA);  // shown always, without the focus
const COLORREF kScrollThumb = RGB(0xB4, 0xBB, 0xC4);
constexpr int kScrollWidth = 8;

// One font is made on first use and shared by all lists, so no painting code may delete it.
HFONT ListFont() {
  static HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0,
                                  "\xce\xa2\xc8\xed\xd1\xc5\xba\xda");  // 微软雅黑
  return font;
}

void Fill(HDC hdc, RECT r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(hdc, &r, brush);
  DeleteObject(brush);
}

// Copies at most size - 1 bytes and terminates the result: "abcdefg" into a buffer of 5 becomes
// "abcd".
void CopyText(const std::string& text, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return;
  size_t n = std::min(text.size(), size_t(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

}  // namespace

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  if (init == nullptr || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  if (init->dwICC & ICC_LISTVIEW_CLASSES) CListViewControl::Register();
  return TRUE;
}

void CListViewControl::Register() {
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &CListViewControl::Proc;
  wc.lpszClassName = WC_LISTVIEWA;
  RegisterClassA(&wc);
}

LRESULT CListViewControl::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CListViewControl*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  // The object is born with the window's first non-client message; anything that arrives earlier
  // finds no pointer and gets the default handling.
  if (message == WM_NCCREATE) {
    self = new CListViewControl(hwnd);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (self == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // Cleared before the delete, so a message arriving later finds null instead of a dead object.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    delete self;
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

LRESULT CListViewControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  // Meaningful only for the button and move messages, whose lParam holds client coordinates; the
  // other cases leave it unused.
  const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_PAINT: Paint(); return 0;
    // Paint fills the whole client area itself, so a separate erase would only flicker.
    case WM_ERASEBKGND: return 1;
    // A taller window shows more rows, which can leave top_ too large; scrolling by 0 clamps it
    // again and repaints.
    case WM_SIZE: Scroll(0); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      focused_ = message == WM_SETFOCUS;
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      SetFocus(hwnd_);
      RECT thumb{};
      // The thumb lies over the right end of the rows, so it is tested first; otherwise grabbing
      // it would select the row beneath.
      if (message == WM_LBUTTONDOWN && ThumbRect(&thumb) && PtInRect(&thumb, pt)) {
        // The thumb follows the pointer until the button comes up, also
        // outside the control.
        dragOffset_ = pt.y - thumb.top;
        dragging_ = true;
        SetCapture(hwnd_);
        return 0;
      }
      int column = -1;
      int row = RowAt(pt, &column);
      // Selection comes before the notification, so a parent that asks for the selected row gets
      // the new one. A click on empty space keeps the old selection but is still reported.
      if (row >= 0) Select(row);
      Notify(message == WM_LBUTTONDOWN ? NM_CLICK : NM_RCLICK, pt);
      return 0;
    }
    case WM_MOUSEMOVE:
      // Keeping the grab distance stops the thumb from jumping: grabbed at y 45 with its top at
      // 40, it has its top at 55 when the pointer reaches 60.
      if (dragging_) DragThumbTo(pt.y - dragOffset_);
      return 0;
    case WM_LBUTTONUP:
      if (dragging_) {
        dragging_ = false;
        ReleaseCapture();
      }
      return 0;
    // Losing the capture ends the drag, or later moves without the button would keep scrolling.
    case WM_CAPTURECHANGED: dragging_ = false; return 0;
    case WM_LBUTTONDBLCLK: Notify(NM_DBLCLK, pt); return 0;
    // A positive delta scrolls up. Each message moves three rows, whatever the size of the delta.
    case WM_MOUSEWHEEL: Scroll(static_cast<short>(HIWORD(wParam)) > 0 ? -3 : 3); return 0;
    case WM_KEYDOWN: {
      // Without a selection this is -1, and both Up and Down then lead to row 0. In an empty list
      // last is -1 as well, and Valid turns the target away below.
      int current = NextItem(-1, LVNI_SELECTED);
      int last = static_cast<int>(rows_.size()) - 1;
      int target = current;
      if (wParam == WPARAM(VK_UP)) target = std::max(0, current - 1);
      else if (wParam == WPARAM(VK_DOWN)) target = std::min(last, current + 1);
      else if (wParam == WPARAM(VK_HOME)) target = 0;
      else if (wParam == WPARAM(VK_END)) target = last;
      else if (wParam == WPARAM(VK_PRIOR)) target = std::max(0, current - VisibleRows());
      else if (wParam == WPARAM(VK_NEXT)) target = std::min(last, current + VisibleRows());
      if (target != current && Valid(target)) {
        Select(target);
        EnsureVisible(target);
      }
      return 0;
    }
    default:
      if (message >= LVM_FIRST && message < LVM_FIRST + 0x100) return OnListMessage(message, wParam, lParam);
      return DefWindowProcA(hwnd_, message, wParam, lParam);
  }
}

LRESULT CListViewControl::OnListMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  auto* item = reinterpret_cast<LVITEMA*>(lParam);
  const int row = static_cast<int>(wParam);
  switch (message) {
    case LVM_GETITEMCOUNT: return static_cast<LRESULT>(rows_.size());
    case LVM_INSERTCOLUMNA:
      return lParam ? InsertColumn(row, *reinterpret_cast<const LVCOLUMNA*>(lParam)) : -1;
    // The cast turns a negative index into a huge one, so a single comparison covers both ends.
    case LVM_GETCOLUMNWIDTH: return size_t(row) < columns_.size() ? columns_[size_t(row)].width : 0;
    case LVM_SETCOLUMNWIDTH:
      if (size_t(row) >= columns_.size()) return FALSE;
      columns_[size_t(row)].width = static_cast<short>(LOWORD(lParam));
      InvalidateRect(hwnd_, nullptr, FALSE);
      return TRUE;
    case LVM_INSERTITEMA: return item ? InsertItem(*item) : -1;
    case LVM_SETITEMA: return item && SetItem(*item) ? TRUE : FALSE;
    case LVM_GETITEMA: return GetItem(item) ? TRUE : FALSE;
    case LVM_SETITEMTEXTA:
      if (item == nullptr) return FALSE;
      // This message carries the row in wParam, so the caller's iItem is overwritten; the forced
      // mask makes SetItem touch the text alone.
      item->iItem = row;
      item->mask = LVIF_TEXT;
      return SetItem(*item) ? TRUE : FALSE;
    case LVM_GETITEMTEXTA: return GetItemText(row, item);
    case LVM_SETITEMSTATE:
      if (item == nullptr) return FALSE;
      SetState(row, item->state, item->stateMask);
      return TRUE;
    case LVM_GETITEMSTATE: return Valid(row) ? static_cast<LRESULT>(rows_[size_t(row)].state & UINT(lParam)) : 0;
    case LVM_GETNEXTITEM: return NextItem(row, static_cast<UINT>(lParam));
    case LVM_DELETEITEM: return DeleteItem(row) ? TRUE : FALSE;
    case LVM_DELETEALLITEMS:
      rows_.clear();
      top_ = 0;
      InvalidateRect(hwnd_, nullptr, FALSE);
      return TRUE;
    case LVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (r == nullptr || !Valid(row)) return FALSE;
      RECT client{};
      GetClientRect(hwnd_, &client);
      // The result is not clipped to the view: row 3 with top_ at 5 lies two row heights above the
      // first visible row.
      const int top = kHeaderHeight + (row - top_) * kRowHeight;
      *r = RECT{0, top, client.right, top + kRowHeight};
      return TRUE;
    }
    case LVM_ENSUREVISIBLE: EnsureVisible(row); return TRUE;
    case LVM_GETTOPINDEX: return top_;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      DWORD old = extended_;
      // A mask of 0 stands for all bits. Otherwise only masked bits change: 0x21 with mask 0x20
      // and value 0 becomes 0x01.
      DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
      extended_ = (extended_ & ~mask) | (static_cast<DWORD>(lParam) & mask);
      InvalidateRect(hwnd_, nullptr, FALSE);
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return extended_;
    default: return 0;
  }
}

int CListViewControl::InsertColumn(int index, const LVCOLUMNA& column) {
  if (index < 0) return -1;
  // An index past the end appends, and the returned position tells the caller where the column
  // went.
  size_t at = std::min(size_t(index), columns_.size());
  columns_.insert(columns_.begin() + long(at),
                  Column{(column.mask & LVCF_TEXT) && column.pszText ? column.pszText : "",
                         (column.mask & LVCF_WIDTH) ? column.cx : 100});
  // A row may hold fewer texts than there are columns. Inserting at 1 turns {"a","b"} into
  // {"a","","b"} to keep "b" under its column, while {"a"} needs no change because missing texts
  // read as empty.
  for (Row& r : rows_) {
    if (r.texts.size() > at) r.texts.insert(r.texts.begin() + long(at), std::string());
  }
  InvalidateRect(hwnd_, nullptr, FALSE);
  return static_cast<int>(at);
}

int CListViewControl::InsertItem(const LVITEMA& item) {
  // A new row starts with its first column only; the other columns are filled through SetItem.
  if (item.iItem < 0 || item.iSubItem != 0) return -1;
  size_t at = std::min(size_t(item.iItem), rows_.size());
  Row r;
  if ((item.mask & LVIF_TEXT) && item.pszText) r.texts.push_back(item.pszText);
  if (item.mask & LVIF_PARAM) r.data = item.lParam;
  if (item.mask & LVIF_STATE) r.state = item.state & item.stateMask;
  rows_.insert(rows_.begin() + long(at), std::move(r));
  InvalidateRect(hwnd_, nullptr, FALSE);
  return static_cast<int>(at);
}

bool CListViewControl::SetItem(const LVITEMA& item) {
  if (!Valid(item.iItem) || item.iSubItem < 0) return false;
  Row& r = rows_[size_t(item.iItem)];
  if (item.mask & LVIF_TEXT) {
    // Texts grow on demand: setting column 3 of a row with one text creates empty ones for columns
    // 1 and 2.
    if (r.texts.size() <= size_t(item.iSubItem)) r.texts.resize(size_t(item.iSubItem) + 1);
    r.texts[size_t(item.iSubItem)] = item.pszText ? item.pszText : "";
  }
  if (item.mask & LVIF_PARAM) r.data = item.lParam;
  // Going through SetState keeps the single-selection rule, which a direct write to r.state would
  // bypass.
  if (item.mask & LVIF_STATE) SetState(item.iItem, item.state, item.stateMask);
  InvalidateRect(hwnd_, nullptr, FALSE);
  return true;
}

bool CListViewControl::GetItem(LVITEMA* item) const {
  if (item == nullptr || !Valid(item->iItem)) return false;
  const Row& r = rows_[size_t(item->iItem)];
  if (item->mask & LVIF_PARAM) item->lParam = r.data;
  if (item->mask & LVIF_STATE) item->state = r.state & item->stateMask;
  if (item->mask & LVIF_TEXT) GetItemText(item->iItem, item);
  return true;
}

int CListViewControl::GetItemText(int row, LVITEMA* item) const {
  if (item == nullptr || !Valid(row) || item->iSubItem < 0) return 0;
  const Row& r = rows_[size_t(row)];
  const std::string text = size_t(item->iSubItem) < r.texts.size() ? r.texts[size_t(item->iSubItem)] : "";
  CopyText(text, item->pszText, item->cchTextMax);
  // Counts the bytes without the terminator: "hello" with cchTextMax 4 copies "hel" and returns 3.
  return static_cast<int>(std::min(text.size(), size_t(std::max(0, item->cchTextMax - 1))));
}

int CListViewControl::NextItem(int start, UINT flags) const {
  // The search begins after start, so -1 includes row 0. Without LVNI_SELECTED the very next row
  // matches.
  for (size_t i = size_t(start + 1); i < rows_.size(); ++i) {
    if (!(flags & LVNI_SELECTED) || (rows_[i].state & LVIS_SELECTED)) return static_cast<int>(i);
  }
  return -1;
}

// Row -1 means all rows. In a single-selection list, turning on the selected bit for one row takes
// it from the others; clearing the bit or changing other bits leaves them alone.
void CListViewControl::SetState(int row, UINT state, UINT mask) {
  const bool single = (GetWindowLongA(hwnd_, GWL_STYLE) & LVS_SINGLESEL) != 0;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (row == -1 || int(i) == row) {
      rows_[i].state = (rows_[i].state & ~mask) | (state & mask);
    } else if (single && (mask & state & LVIS_SELECTED)) {
      rows_[i].state &= ~LVIS_SELECTED;
    }
  }
  InvalidateRect(hwnd_, nullptr, FALSE);
}

bool CListViewControl::DeleteItem(int row) {
  if (!Valid(row)) return false;
  rows_.erase(rows_.begin() + row);
  // Removing a row can leave top_ past its limit: with 10 rows, 4 in view and top_ at 6, a
  // deletion lowers the limit to 5.
  Scroll(0);
  InvalidateRect(hwnd_, nullptr, FALSE);
  return true;
}

int CListViewControl::VisibleRows() const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  // Counts whole rows only, and at least 1, so paging still moves when the window is lower than
  // its header.
  return std::max(1, (client.bottom - kHeaderHeight) / kRowHeight);
}

// The column is found even when the point is on the header or below the last row, and is -1 to the
// right of all columns.
int CListViewControl::RowAt(POINT pt, int* column) const {
  *column = -1;
  int x = 0;
  for (size_t c = 0; c < columns_.size(); ++c) {
    if (pt.x >= x && pt.x < x + columns_[c].width) *column = static_cast<int>(c);
    x += columns_[c].width;
  }
  // Must come before the division, which rounds towards zero and would turn a point just above the
  // rows into row top_.
  if (pt.y < kHeaderHeight) return -1;
  int row = top_ + (pt.y - kHeaderHeight) / kRowHeight;
  return Valid(row) ? row : -1;
}

// Leaves exactly this row selected whatever the window style, and keeps the state bits other than
// selected and focused.
void CListViewControl::Select(int row) {
  for (size_t i = 0; i < rows_.size(); ++i) {
    rows_[i].state = int(i) == row ? (rows_[i].state | LVIS_SELECTED | LVIS_FOCUSED)
                                   : (rows_[i].state & ~(LVIS_SELECTED | LVIS_FOCUSED));
  }
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void CListViewControl::Scroll(int rows) {
  // The largest top_ still fills the view with rows; it is 0 when they all fit.
  const int most = std::max(0, static_cast<int>(rows_.size()) - VisibleRows());
  top_ = std::clamp(top_ + rows, 0, most);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

// The thumb shows where the rows in view lie among all of them; there is
// none while every row is in view.
bool CListViewControl::ThumbRect(RECT* thumb) const {
  const int shown = VisibleRows();
  if (int(rows_.size()) <= shown) return false;
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int track = client.bottom - kHeaderHeight;
  // The length is the visible share of the track, but at least 16 pixels so that it can be
  // grabbed. With a track of 200 and 10 of 50 rows in view it is 40, and top_ at 20 puts it 160 *
  // 20 / 40 = 80 pixels below the header.
  const int length = std::max(16, track * shown / int(rows_.size()));
  const int top = kHeaderHeight + (track - length) * top_ / std::max(1, int(rows_.size()) - shown);
  *thumb = RECT{client.right - kScrollWidth, top, client.right, top + length};
  return true;
}

// The first row in view for a thumb whose top stands at `thumbTop`: the
// thumb's travel along the track maps linearly onto the rows.
void CListViewControl::DragThumbTo(int thumbTop) {
  RECT thumb{}, client{};
  if (!ThumbRect(&thumb)) return;
  GetClientRect(hwnd_, &client);
  const int travel = client.bottom - kHeaderHeight - (thumb.bottom - thumb.top);
  const int most = static_cast<int>(rows_.size()) - VisibleRows();
  const int along = std::clamp(thumbTop - kHeaderHeight, 0, std::max(0, travel));
  // Adding half the travel rounds to the nearest row: with travel 160 and most 40, 81 pixels give
  // 3320 / 160 = 20 and 83 pixels give 3400 / 160 = 21.
  const int top = travel > 0 ? (along * most + travel / 2) / travel : 0;
  // Several pixels of movement can map to one row, so moves that change nothing skip the repaint.
  if (top == top_) return;
  top_ = top;
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void CListViewControl::EnsureVisible(int row) {
  if (!Valid(row)) return;
  // A row above the view becomes the first one, a row below it the last whole one: row 12 with 5
  // in view sets top_ to 8. The closing Scroll(0) clamps and repaints.
  if (row < top_) top_ = row;
  else if (row >= top_ + VisibleRows()) top_ = row - VisibleRows() + 1;
  Scroll(0);
}

void CListViewControl::Notify(UINT code, POINT pt) {
  NMITEMACTIVATE n{};
  n.hdr = NMHDR{hwnd_, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd_)), code};
  // Outside the rows iItem is -1 and lParam stays 0, so the parent can tell a click on empty
  // space.
  n.iItem = RowAt(pt, &n.iSubItem);
  n.ptAction = pt;
  if (Valid(n.iItem)) n.lParam = rows_[size_t(n.iItem)].data;
  HWND parent = GetParent(hwnd_);
  // The send returns only after the parent has handled it, so n may live on the stack. The parent
  // may change the list meanwhile; read nothing from rows_ afterwards without checking again.
  if (parent) SendMessageA(parent, WM_NOTIFY, n.hdr.idFrom, reinterpret_cast<LPARAM>(&n));
}

void CListViewControl::Paint() {
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(hwnd_, &ps);
  if (hdc == 0) return;
  RECT client{};
  GetClientRect(hwnd_, &client);
  Fill(hdc, client, kBack);
  HGDIOBJ oldFont = SelectObject(hdc, ListFont());
  SetBkMode(hdc, TRANSPARENT);
  // The header: the titles on a band, a line after each column.
  Fill(hdc, RECT{0, 0, client.right, kHeaderHeight}, kHeaderBack);
  Fill(hdc, RECT{0, kHeaderHeight - 1, client.right, kHeaderHeight}, kHeaderLine);
  SetTextColor(hdc, kText);
  int x = 0;
  for (const Column& c : columns_) {
    RECT cell{x + 6, 0, x + c.width - 4, kHeaderHeight};
    DrawTextA(hdc, c.title.c_str(), -1, &cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    x += c.width;
    Fill(hdc, RECT{x - 1, 3, x, kHeaderHeight - 3}, kHeaderLine);
  }
  const int shown = VisibleRows();
  // One row more than fits is drawn, so the partly visible row at the bottom is not left blank;
  // Valid ends the loop after the last row.
  for (int i = 0; i <= shown && Valid(top_ + i); ++i) PaintRow(hdc, top_ + i, kHeaderHeight + i * kRowHeight, client);
  RECT thumb{};
  // Drawn after the rows, which would otherwise paint over it.
  if (ThumbRect(&thumb)) Fill(hdc, RECT{thumb.left, thumb.top, thumb.right - 1, thumb.bottom}, kScrollThumb);
  // The shared font must not stay selected in a device context that is being given back.
  SelectObject(hdc, oldFont);
  EndPaint(hwnd_, &ps);
}

void CListViewControl::PaintRow(HDC hdc, int row, int top, const RECT& client) {
  const Row& r = rows_[size_t(row)];
  // Without the focus a selection is drawn only under LVS_SHOWSELALWAYS; the row's state itself
  // stays selected.
  const bool selected = (r.state & LVIS_SELECTED) &&
                        (focused_ || (GetWindowLongA(hwnd_, GWL_STYLE) & LVS_SHOWSELALWAYS));
  const bool fullRow = (extended_ & LVS_EX_FULLROWSELECT) != 0;
  if (selected) {
    // Without full-row selection the band covers the first column only, and nothing when there are
    // no columns.
    int right = fullRow ? client.right : (columns_.empty() ? 0 : columns_[0].width);
    Fill(hdc, RECT{0, top, right, top + kRowHeight}, focused_ ? kSelectedFocus : kSelectedIdle);
  }
  int x = 0;
  for (size_t c = 0; c < columns_.size(); ++c) {
    // White text goes only on cells over the dark focus band; the pale idle band keeps the normal
    // text colour.
    const bool lit = selected && focused_ && (fullRow || c == 0);
    SetTextColor(hdc, lit ? RGB(0xFF, 0xFF, 0xFF) : kText);
    RECT cell{x + 6, top, x + columns_[c].width - 4, top + kRowHeight};
    // Columns beyond the row's texts draw as empty. The reference keeps the temporary string alive
    // until the end of the loop body.
    const std::string& text = c < r.texts.size() ? r.texts[c] : std::string();
    DrawTextA(hdc, text.c_str(), -1, &cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    x += columns_[c].width;
    if (extended_ & LVS_EX_GRIDLINES) Fill(hdc, RECT{x - 1, top, x, top + kRowHeight}, kGrid);
  }
  if (extended_ & LVS_EX_GRIDLINES) Fill(hdc, RECT{0, top + kRowHeight - 1, client.right, top + kRowHeight}, kGrid);
}
