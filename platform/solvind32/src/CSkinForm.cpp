/*
 * Runs one skinned window: it takes over the window's procedure, draws a cloned control tree and
 * turns input into control state and posted notices. WndProc finds the form by its window, lets
 * OnMouse, OnChar and OnKeyDown act, and passes most messages on to the earlier procedure. Members
 * such as focus_, hot_ and pressed_ point into the tree, so a row taken out goes through Retire,
 * which clears them and keeps the row until notices already posted are handled. The form deletes
 * itself at WM_NCDESTROY.
 */
#include "CSkinForm.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "CSkinPopupList.h"
#include "CSkinTooltip.h"
#include "SkinCalendar.h"
#include "SkinEdit.h"
#include "SkinMenuPopup.h"
#include "SkinRegistry.h"
#include "SkinScrollBar.h"
#include "winapi/Canvas.h"

namespace {

// The range of first bytes of a two-byte GBK character.
bool IsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Posted after a row is retired: when it arrives, every notification posted
// before it has been handled, and the rows retired up to it can go.
UINT FreeRetiredMessage() {
  // Registered at the first call and kept. Registration gives 0 on failure, which WndProc guards
  // against before it compares.
  static UINT message = RegisterWindowMessageA("SkinFormFreeRetired");
  return message;
}

// The form's notices carry its controls, and the list's events their
// records, as pointers into this process: no window may take them from
// another process, whatever it admits (the window layer's message filter).
void DeclareNoticeRecords() {
  // The declaration holds for the process, so the first form makes it and later ones, on whatever
  // thread, skip it.
  static std::once_flag once;
  std::call_once(once, [] {
    for (UINT message : {WM_SKIN_PRESSED, WM_SKIN_CLICKED, WM_SKIN_COMBO_SELCHANGE, WM_SKIN_COMBO_SELENDOK,
                         WM_SKIN_LIST_NOTIFY, WM_SKIN_SLIDER_MOVING, WM_SKIN_SLIDER_MOVED, WM_SKIN_EDIT_CHANGE,
                         WM_SKIN_EDIT_SETFOCUS, WM_SKIN_EDIT_KILLFOCUS, FreeRetiredMessage()}) {
      DeclareRecordMessage(message);
    }
  });
}

// Clears p when it points at the removed control or at anything below it, found by walking up from
// p. The removed subtree must still be alive for that walk.
void ClearPointers(CSkinCtrl* gone, CSkinCtrl*& p) {
  for (CSkinCtrl* c = p; c; c = c->parent) {
    if (c == gone) {
      p = nullptr;
      return;
    }
  }
}

}  // namespace

// Works on a clone of the prototype, so several forms made from it share no control state. The
// window is resized before its procedure is replaced, so OnSize does not run for that resize.
CSkinForm::CSkinForm(std::shared_ptr<CSkin> skin, const SkinFormProto& proto, HWND hwnd)
    : skin_(std::move(skin)),
      root_(proto.root->Clone(this)),
      title_(proto.title),
      bkColor_(proto.bkColor),
      borderColor_(proto.borderColor),
      hwnd_(hwnd) {
  DeclareNoticeRecords();
  if ((GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) == 0) {
    // A top-level window takes the size the form was drawn for.
    SetWindowPos(hwnd, 0, 0, 0, proto.width, proto.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    // A child window keeps the size its parent gave it, and the root is fitted to that instead.
    GetClientRect(hwnd, &root_->rect);
  }
  // Must be read before the procedure is replaced below, or the form would pass messages on to
  // itself.
  previous_ = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
  // The form is registered before the new procedure goes in, because WndProc hands messages of an
  // unregistered window to DefWindowProcA and bypasses the earlier procedure.
  SkinRegistry_AddForm(hwnd, this);
  SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CSkinForm::WndProc));
  Invalidate();
}

CSkinForm::~CSkinForm() = default;

// No erase is asked for, as Draw fills the whole root rectangle itself.
void CSkinForm::Invalidate() { InvalidateRect(hwnd_, nullptr, FALSE); }

// The frame comes last, so that controls reaching the edge can't paint over it.
void CSkinForm::Draw(HDC hdc) {
  RECT all = root_->rect;
  HBRUSH bk = CreateSolidBrush(bkColor_);
  FillRect(hdc, &all, bk);
  DeleteObject(bk);
  SkinPaintControl(*this, hdc, root_.get());
  if (borderColor_ != CLR_INVALID) {
    HBRUSH b = CreateSolidBrush(borderColor_);
    FrameRect(hdc, &all, b);
    DeleteObject(b);
  }
}

// Posted, not sent: the handler runs after the current input has been dealt with, and the control
// pointer has to stay valid until then.
void CSkinForm::Notify(UINT message, CSkinCtrl* ctrl, LPARAM lParam) {
  PostMessageA(hwnd_, message, reinterpret_cast<WPARAM>(ctrl), lParam);
}

void CSkinForm::NotifyList(CSkinCtrl* list, int32_t kind, int row, int column, CSkinCtrl* ctrl) {
  // The message is posted, so the record can't live on the stack. notices_ keeps it until WndProc
  // reports it handled.
  SKIN_LIST_NOTIFY& n = *notices_.Add(list);
  n = SKIN_LIST_NOTIFY{kind, row, column, list, ctrl, {}};
  // The assignment above has zeroed the name, so copying one byte less than its size leaves a
  // terminator even for a long name that gets cut.
  std::strncpy(n.name, list->name.c_str(), sizeof n.name - 1);
  Notify(WM_SKIN_LIST_NOTIFY, list, reinterpret_cast<LPARAM>(&n));
}

// Only edits send focus notices, the loser's before the winner's. Null takes the focus away from
// any control.
void CSkinForm::SetFocusCtrl(CSkinCtrl* ctrl) {
  if (ctrl == focus_) return;
  if (focus_ && focus_->kind == SkinKind::Edit) Notify(WM_SKIN_EDIT_KILLFOCUS, focus_);
  focus_ = ctrl;
  // Half a character typed into one edit must not join a byte typed into the next.
  leadByte_ = 0;
  if (focus_ && focus_->kind == SkinKind::Edit) {
    if (GetFocus() != hwnd_) SetFocus(hwnd_);
    Notify(WM_SKIN_EDIT_SETFOCUS, focus_);
  }
  Invalidate();
}

// The loop clears the radio itself too, so it has to be checked afterwards. Radios without a group
// name count as one group within their parent.
void CSkinForm::CheckRadio(CSkinCtrl* radio) {
  if (radio->parent) {
    for (auto& sibling : radio->parent->children) {
      if (sibling->kind == SkinKind::Radio && sibling->group == radio->group) sibling->checked = false;
    }
  }
  radio->checked = true;
  Invalidate();
}

// Opens the list below the combo, after closing one that is still open. An empty combo opens
// nothing.
void CSkinForm::DropDown(CSkinCtrl* combo) {
  CloseDropList();
  if (combo->items.empty()) return;
  std::vector<SkinPopupRow> rows;
  for (const SkinComboItem& item : combo->items) rows.push_back(SkinPopupRow{item.text, true, false, 0});
  SkinPopupStyle style;
  style.rowHeight = combo->itemHeight;
  style.fixedWidth = combo->rect.right - combo->rect.left;
  style.maxRows = 10;
  style.textIndent = 4;
  style.font = skin_->Font(combo->font);
  style.border = RGB(0x2B, 0x6C, 0xC4);
  POINT at{combo->rect.left, combo->rect.bottom};
  ClientToScreen(hwnd_, &at);
  dropped_ = combo;
  combo->dropped = true;
  auto chosen = [this, combo](int index) {
    // Choosing the current item again changes nothing and sends no notice.
    if (index == combo->curSel) return;
    combo->curSel = index;
    combo->text = combo->items[static_cast<size_t>(index)].text;
    Notify(WM_SKIN_COMBO_SELCHANGE, combo, MAKELPARAM(index, 0));
    Notify(WM_SKIN_COMBO_SELENDOK, combo, MAKELPARAM(index, 0));
    Invalidate();
  };
  auto closed = [this, combo] {
    combo->dropped = false;
    // Another combo may have become the dropped one by now, and its pointer must stay.
    if (dropped_ == combo) dropped_ = nullptr;
    dropList_ = 0;
    Invalidate();
  };
  dropList_ = CSkinPopupList::Open(hwnd_, std::move(rows), style, at, combo->rect.bottom - combo->rect.top,
                                   combo->curSel, chosen, closed);
  // No window was opened, so the same callback undoes the dropped state set above.
  if (dropList_ == 0) closed();
}

void CSkinForm::CloseDropList() {
  if (dropList_ != 0) CSkinPopupList::Close(dropList_);
}

// Maps the position onto the width left beside the thumb. With a width of 110 the thumb takes 10,
// so position 50 of 0 to 100 lies 100 * 50 / 100 = 50 pixels from the left. The span is at least
// 1, which avoids dividing by zero when minimum and maximum are equal.
RECT CSkinForm::SliderThumb(const CSkinCtrl* s) const {
  int w = s->rect.right - s->rect.left;
  int thumb = std::min(10, w);
  int span = std::max(1, s->maximum - s->minimum);
  int x = s->rect.left + (w - thumb) * (s->position - s->minimum) / span;
  return RECT{x, s->rect.top, x + thumb, s->rect.bottom};
}

// The inverse of SliderThumb, with the pointer taken as the thumb's middle and half the travel
// added to round to the nearest position. For a width of 110 and a range of 0 to 10, a pointer 61
// pixels in gives offset 56 and (560 + 50) / 100 = 6. Points beyond the ends are clamped.
void CSkinForm::SetSliderFromPoint(CSkinCtrl* s, POINT pt) {
  int w = s->rect.right - s->rect.left;
  int thumb = std::min(10, w);
  int travel = std::max(1, w - thumb);
  int offset = std::clamp(static_cast<int>(pt.x - s->rect.left - thumb / 2), 0, travel);
  int pos = s->minimum + (offset * (s->maximum - s->minimum) + travel / 2) / travel;
  // Moves that stay within one position send no notice.
  if (pos != s->position) {
    s->position = pos;
    Notify(WM_SKIN_SLIDER_MOVING, s, pos);
    Invalidate();
  }
}

// Places the rows after a change of scroll, size or content. Both scroll offsets are clamped here,
// so callers may overshoot. In a list 264 high with a header and rows of 24, 240 / 24 = 10 rows
// fit, and 25 rows let topRow go up to 15.
void CSkinForm::LayoutList(CSkinCtrl* list) {
  int y = list->rect.top + list->headerHeight;
  int visibleRows = std::max(1, (list->rect.bottom - y) / std::max(1, list->rowHeight));
  int rows = 0;
  for (const auto& row : list->children) rows += row->rowHidden ? 0 : 1;
  list->topRow = std::clamp(list->topRow, 0, std::max(0, rows - visibleRows));
  list->scrollX = std::clamp(list->scrollX, 0, ListOverflow(list));
  int i = 0;  // place among the rows that are not hidden
  for (auto& child : list->children) {
    CSkinCtrl* row = child.get();
    int top = y + (i - list->topRow) * list->rowHeight;
    // Moves by the difference to the present place, so that the cells and their controls come
    // along.
    row->Offset(list->rect.left - list->scrollX - row->rect.left, top - row->rect.top);
    row->shown = !row->rowHidden && i >= list->topRow && i < list->topRow + visibleRows;
    if (!row->rowHidden) ++i;
    // Hosted windows are real windows and do not follow a rectangle by themselves; this moves them
    // and hides those in rows out of view.
    for (auto& cell : row->children) LayoutHosted(cell.get());
  }
  Invalidate();
}

// How far the widest row sticks out of the list, hidden rows counted too: a row 500 wide in a list
// 300 wide gives 200, and rows that fit give 0.
int CSkinForm::ListOverflow(const CSkinCtrl* list) {
  int widest = 0;
  for (const auto& row : list->children) widest = std::max(widest, static_cast<int>(row->rect.right - row->rect.left));
  return std::max(0, widest - static_cast<int>(list->rect.right - list->rect.left));
}

void CSkinForm::LayoutHosted(CSkinCtrl* ctrl) {
  if (ctrl->hosted && IsWindow(ctrl->hosted)) {
    MoveWindow(ctrl->hosted, ctrl->rect.left, ctrl->rect.top, ctrl->rect.right - ctrl->rect.left,
               ctrl->rect.bottom - ctrl->rect.top, TRUE);
    // Visible looks at the parents as well, so a window in a row scrolled out of view is hidden.
    // SW_SHOWNA brings it back without activating it.
    ShowWindow(ctrl->hosted, ctrl->Visible() ? SW_SHOWNA : SW_HIDE);
  }
  for (auto& c : ctrl->children) LayoutHosted(c.get());
}

// Finds the deepest shown control at a point; of overlapping siblings the later one wins. Children
// are reached only within their parent's rectangle. The bare root gives null, and a point in an
// empty cell gives the list. Disabled controls are found too, so callers check Enabled themselves.
CSkinCtrl* CSkinForm::HitTest(CSkinCtrl* ctrl, POINT pt) {
  if (!ctrl->shown || !ctrl->Contains(pt)) return nullptr;
  for (auto it = ctrl->children.rbegin(); it != ctrl->children.rend(); ++it) {
    if (CSkinCtrl* hit = HitTest(it->get(), pt)) return hit;
  }
  // Rows and cells are parts of their list, not controls of their own.
  if (ctrl->kind == SkinKind::Row || ctrl->kind == SkinKind::Cell) return nullptr;
  return ctrl == root_.get() ? nullptr : ctrl;
}

CSkinCtrl* CSkinForm::ListOf(CSkinCtrl* ctrl) {
  for (CSkinCtrl* c = ctrl; c; c = c->parent) {
    if (c->kind == SkinKind::List) return c;
  }
  return nullptr;
}

// The row is an index into the list's children, hidden rows included, not a place on the screen.
// The column stays -1 where the row has no cell at the point, and neither output is written when
// no row is hit.
bool CSkinForm::RowAt(CSkinCtrl* list, POINT pt, int* row, int* column) {
  for (size_t i = 0; i < list->children.size(); ++i) {
    CSkinCtrl* r = list->children[i].get();
    if (!r->shown || !r->Contains(pt)) continue;
    *row = static_cast<int>(i);
    *column = -1;
    for (size_t c = 0; c < r->children.size(); ++c) {
      if (r->children[c]->Contains(pt)) *column = static_cast<int>(c);
    }
    return true;
  }
  return false;
}

// Reports button events over a list's rows; a point on the header or below the last row is
// ignored.
void CSkinForm::OnListButton(UINT message, POINT pt) {
  CSkinCtrl* hit = HitTest(root_.get(), pt);
  CSkinCtrl* list = ListOf(hit);
  int row = -1, column = -1;
  if (list == nullptr || !RowAt(list, pt, &row, &column)) return;
  CSkinCtrl* inCell = (hit != list) ? hit : nullptr;
  switch (message) {
    case WM_LBUTTONDOWN:
      // SelectRows has to run first and in any case: with Shift it needs the old current row as
      // the other end of the range. The second test catches a current row that moved while the set
      // of selected rows stayed the same.
      if (SelectRows(list, row) || list->selected != row) {
        list->selected = row;
        NotifyList(list, SKIN_LIST_ROW_SELECTED, row, column, inCell);
        Invalidate();
      }
      NotifyList(list, SKIN_LIST_BUTTON_DOWN, row, column, inCell);
      break;
    case WM_LBUTTONUP: NotifyList(list, SKIN_LIST_BUTTON_UP, row, column, inCell); break;
    case WM_LBUTTONDBLCLK: NotifyList(list, SKIN_LIST_DOUBLE_CLICK, row, column, inCell); break;
    case WM_RBUTTONDOWN: {
      // As the platform's list views do: a right click outside the selection
      // selects that row alone first, so the menu it opens acts on that row.
      const bool inSelection = list->multiSelect ? list->children[static_cast<size_t>(row)]->rowSelected
                                                 : list->selected == row;
      if (!inSelection) {
        for (size_t i = 0; i < list->children.size(); ++i) list->children[i]->rowSelected = static_cast<int>(i) == row;
        list->selected = row;
        NotifyList(list, SKIN_LIST_ROW_SELECTED, row, column, inCell);
        Invalidate();
      }
      NotifyList(list, SKIN_LIST_RIGHT_CLICK, row, column, inCell);
      break;
    }
    default: break;
  }
}

// Updates the rows' flags and tells whether any changed, leaving list->selected to the caller.
// Ctrl toggles one row. Shift selects the span from the current row: with 2 current, a click on 5
// takes 2 to 5. As 5 then becomes current, a further Shift click on 3 takes 3 to 5. Other clicks
// select the row alone.
bool CSkinForm::SelectRows(CSkinCtrl* list, int row) {
  auto& rows = list->children;
  std::vector<bool> before;
  for (auto& r : rows) before.push_back(r->rowSelected);
  bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  if (list->multiSelect && ctrl) {
    rows[static_cast<size_t>(row)]->rowSelected = !rows[static_cast<size_t>(row)]->rowSelected;
  } else if (list->multiSelect && shift && list->selected >= 0) {
    int from = std::min(list->selected, row), to = std::max(list->selected, row);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) rows[static_cast<size_t>(i)]->rowSelected = i >= from && i <= to;
  } else {
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) rows[static_cast<size_t>(i)]->rowSelected = i == row;
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i]->rowSelected != before[i]) return true;
  }
  return false;
}

// Changes the control's state first and then posts the notice, so the handler finds the new state.
void CSkinForm::Click(CSkinCtrl* ctrl) {
  switch (ctrl->kind) {
    case SkinKind::Check:
      if (ctrl->thirdState == 0) ctrl->checked = !ctrl->checked;
      break;
    case SkinKind::Radio: CheckRadio(ctrl); break;
    case SkinKind::Combo: DropDown(ctrl); break;
    default: break;
  }
  Invalidate();
  Notify(WM_SKIN_CLICKED, ctrl);
}

// A press on a disabled control counts as one on nothing, yet it still takes the focus from an
// edit. The list is told before the control in its cell gets its own press notice.
void CSkinForm::OnButtonDown(POINT pt) {
  // A click ends the tooltip, also one still to come for the control.
  CSkinTooltip::Hide();
  // Keeps the tooltip away until the mouse has gone to another control, see TooltipWanted.
  clickedHot_ = hot_;
  CSkinCtrl* hit = HitTest(root_.get(), pt);
  if (hit && !hit->Enabled()) hit = nullptr;
  SetFocusCtrl(hit && hit->kind == SkinKind::Edit ? hit : nullptr);
  OnListButton(WM_LBUTTONDOWN, pt);
  if (hit == nullptr) return;
  // With the mouse captured, the release reaches this window even outside its area, so pressed and
  // dragging states get ended.
  SetCapture(hwnd_);
  pressed_ = hit;
  hit->pressed = true;
  if (hit->kind == SkinKind::Edit) skinedit::PlaceCaret(*this, hit, pt.x, GetKeyState(VK_SHIFT) < 0);
  Notify(WM_SKIN_PRESSED, hit);
  if (hit->kind == SkinKind::Slider) {
    dragging_ = hit;
    SetSliderFromPoint(hit, pt);
  } else if (hit->kind == SkinKind::ScrollBar) {
    if (SkinScrollPress(hit, pt, &grab_)) scrolling_ = hit;
  } else if (hit->kind == SkinKind::TitleBar) {
    movingWindow_ = true;
    moveFrom_ = pt;
    // Kept in screen coordinates, since client coordinates shift along with the window being
    // dragged.
    ClientToScreen(hwnd_, &moveFrom_);
  }
  Invalidate();
}

// Null means that no control is under the mouse. Entering another control also lifts the tooltip
// block left by a click.
void CSkinForm::SetHot(CSkinCtrl* ctrl) {
  if (ctrl == hot_) return;
  CSkinTooltip::Hide();
  if (hot_) hot_->hovered = false;
  hot_ = ctrl;
  clickedHot_ = nullptr;
  if (hot_) {
    hot_->hovered = true;
    // Leave: the hover look goes; hover: the tooltip shows.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_HOVER, hwnd_, HOVER_DEFAULT};
    // Tracking ends once its message has been delivered, so it is asked for anew at each control
    // entered.
    TrackMouseEvent(&track);
  }
  Invalidate();
}

// Checks against the cursor's present place, not the last mouse message, as the window may have
// moved or been covered since.
bool CSkinForm::TooltipWanted() {
  if (hot_ == nullptr || hot_ == clickedHot_ || hot_->tooltip.empty() || !hot_->Visible() || !IsWindowVisible(hwnd_)) {
    return false;
  }
  POINT at{};
  GetCursorPos(&at);
  if (WindowFromPoint(at) != hwnd_) return false;
  ScreenToClient(hwnd_, &at);
  return HitTest(root_.get(), at) == hot_;
}

void CSkinForm::ShowTooltip() {
  // The rest may have ended after a click, or after the window moved or
  // hid under a mouse that stayed put.
  if (!TooltipWanted()) return;
  POINT at{};
  GetCursorPos(&at);
  CSkinTooltip::Show(hwnd_, hot_->tooltip, at, skin_->Font(hot_->font));
}

void CSkinForm::OnMouseMove(POINT pt) {
  CSkinCtrl* over = HitTest(root_.get(), pt);
  SetHot(over && over->Enabled() ? over : nullptr);
  // A cursor set on the control comes first, then the shape for edits, then the default.
  int shape = hot_ ? (hot_->cursor ? hot_->cursor : hot_->kind == SkinKind::Edit ? 32513 : 0) : 0;
  SetCursor(LoadCursorA(0, MAKEINTRESOURCEA(shape ? shape : 32512)));
  if (pressed_ && pressed_->kind == SkinKind::Edit) {
    // Dragging from a pressed edit extends the selection: the last argument stands where a press
    // passes the Shift state.
    skinedit::PlaceCaret(*this, pressed_, pt.x, true);
    Invalidate();
  } else if (scrolling_) {
    if (SkinScrollDrag(scrolling_, pt, grab_)) Invalidate();
  } else if (dragging_) {
    SetSliderFromPoint(dragging_, pt);
  } else if (movingWindow_) {
    POINT now = pt;
    ClientToScreen(hwnd_, &now);
    RECT wr{};
    GetWindowRect(hwnd_, &wr);
    // Moves the window by the step since the last message: a mouse gone from 500 to 507 on the
    // screen shifts it 7 to the right. moveFrom_ then takes the new point, so steps are not
    // counted twice.
    SetWindowPos(hwnd_, 0, wr.left + now.x - moveFrom_.x, wr.top + now.y - moveFrom_.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    moveFrom_ = now;
  }
}

// Ends whatever the press began. The press state is cleared before Click runs, so a drop list
// opened there starts with no press left over.
void CSkinForm::OnButtonUp(POINT pt) {
  if (GetCapture() == hwnd_) ReleaseCapture();
  OnListButton(WM_LBUTTONUP, pt);
  CSkinCtrl* was = pressed_;
  pressed_ = nullptr;
  movingWindow_ = false;
  scrolling_ = nullptr;
  if (was) was->pressed = false;
  // A slider finishes with a moved notice and returns, so it never sends a click. The last point
  // may still change its position and send a moving notice first.
  if (dragging_) {
    CSkinCtrl* slider = dragging_;
    dragging_ = nullptr;
    SetSliderFromPoint(slider, pt);
    Notify(WM_SKIN_SLIDER_MOVED, slider, slider->position);
    return;
  }
  // A click is a release over the control that was pressed.
  if (was && HitTest(root_.get(), pt) == was) {
    // A calendar reports a click when a day is chosen; its arrows only turn the month.
    if (was->kind != SkinKind::Calendar || SkinCalendarClick(was, pt)) Click(was);
  }
  Invalidate();
}

bool CSkinForm::OnMouse(UINT message, WPARAM wParam, POINT pt) {
  switch (message) {
    case WM_LBUTTONDOWN: OnButtonDown(pt); return true;
    case WM_LBUTTONUP: OnButtonUp(pt); return true;
    case WM_MOUSEMOVE: OnMouseMove(pt); return true;
    case WM_LBUTTONDBLCLK:
      // The second press of a double click: a list reports it as such; any
      // other control takes it as a press of its own, as the platform's
      // buttons do, so two quick clicks on a button are two clicks.
      if (ListOf(HitTest(root_.get(), pt)) != nullptr) {
        OnListButton(message, pt);
      } else {
        OnButtonDown(pt);
      }
      return true;
    case WM_RBUTTONDOWN: OnListButton(message, pt); return true;
    case WM_MOUSEWHEEL: {
      // Wheel messages carry screen coordinates, unlike the other mouse messages handled here.
      POINT client = pt;
      ScreenToClient(hwnd_, &client);
      CSkinCtrl* over = HitTest(root_.get(), client);
      if (over && over->kind == SkinKind::ScrollBar && over->Enabled()) {
        if (SkinScrollWheel(over, static_cast<short>(HIWORD(wParam)) > 0 ? -1 : 1)) Invalidate();
        return true;
      }
      CSkinCtrl* list = ListOf(over);
      if (list) {
        // With Shift the wheel scrolls sideways, as over the platform's lists.
        int step = static_cast<short>(HIWORD(wParam)) > 0 ? -1 : 1;
        if (LOWORD(wParam) & MK_SHIFT) {
          list->scrollX += step * 40;
        } else {
          list->topRow += step;
        }
        // Also brings an offset pushed past either end back into range.
        LayoutList(list);
      }
      return true;
    }
    default: return false;
  }
}

// Takes typed text as GBK bytes. A two-byte character arrives as two messages: 0xC4 is held in
// leadByte_, and when 0xE3 follows both are inserted together, so the text never holds half a
// character in between. Returns true when the byte was used up, false when it should go on to the
// window's earlier procedure.
bool CSkinForm::OnChar(unsigned char ch) {
  CSkinCtrl* edit = focus_;
  if (edit == nullptr || edit->kind != SkinKind::Edit || !edit->Enabled()) return false;
  std::string before = edit->text;
  if (ch == VK_BACK) {
    leadByte_ = 0;
    skinedit::Backspace(edit);
  } else if (ch == VK_RETURN || ch == VK_ESCAPE || ch == VK_TAB) {
    return false;  // the dialog's keys, not text
  } else if (ch < 0x20 || ch == 0x7F) {
    return true;  // control characters are no text
  } else if (leadByte_ == 0 && IsLead(ch)) {
    leadByte_ = ch;
    return true;
  } else {
    std::string add = leadByte_ ? std::string{static_cast<char>(leadByte_), static_cast<char>(ch)}
                                : std::string(1, static_cast<char>(ch));
    leadByte_ = 0;
    skinedit::Insert(edit, add);
  }
  skinedit::PlaceCaretInView(*this, edit);
  // Comparing the texts avoids a notice when nothing changed, such as a backspace in an empty
  // edit.
  if (edit->text != before) Notify(WM_SKIN_EDIT_CHANGE, edit);
  Invalidate();
  return true;
}

bool CSkinForm::OnKeyDown(int vk) {
  CSkinCtrl* edit = focus_;
  if (edit == nullptr || edit->kind != SkinKind::Edit || !edit->Enabled()) return false;
  bool changed = false;
  if (!skinedit::OnKey(*this, edit, vk, &changed)) return false;
  if (changed) Notify(WM_SKIN_EDIT_CHANGE, edit);
  Invalidate();
  return true;
}

// Input goes to the form first and then, unless used up, to the window's earlier procedure.
// Returning 0 without passOn keeps a message from the program.
LRESULT CSkinForm::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CSkinForm* form = SkinRegistry_FindForm(hwnd);
  if (form == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  // Copied out because a handler called through passOn may destroy the window and delete the form;
  // passOn must not reach through it.
  WNDPROC previous = form->previous_;
  auto passOn = [&] { return CallWindowProcA(previous, hwnd, message, wParam, lParam); };
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
      if (message == WM_RBUTTONDOWN && form->OpenSystemMenuAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}))
        return 0;
      [[fallthrough]];
    case WM_MOUSEMOVE:
    case WM_MOUSEWHEEL:
      // Mouse messages are passed on whatever OnMouse returns.
      form->OnMouse(message, wParam, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return passOn();
    case WM_CHAR:
      if (form->OnChar(static_cast<unsigned char>(wParam))) return 0;
      return passOn();
    case WM_SYSKEYDOWN:
      if (wParam == WPARAM(VK_SPACE) && form->OpenSystemMenu()) return 0;
      return passOn();
    case WM_KEYDOWN:
      if (wParam == WPARAM(VK_SPACE) && GetKeyState(VK_MENU) < 0 && form->OpenSystemMenu()) return 0;
      // While a drop list is open the keys are its own.
      if (form->dropList_ != 0) return SendMessageA(form->dropList_, message, wParam, lParam);
      if (form->OnKeyDown(static_cast<int>(wParam))) return 0;
      return passOn();
    case WM_KILLFOCUS:
      form->SetFocusCtrl(nullptr);
      return passOn();
    case WM_MOUSELEAVE:
      form->SetHot(nullptr);
      return passOn();
    case WM_MOUSEHOVER:
      form->ShowTooltip();
      return passOn();
    case WM_SIZE:
      form->OnSize();
      return passOn();
    case WM_ERASEBKGND:
      // Claims the background as erased; the paint that follows covers it, which avoids flicker.
      return 1;
    case WM_PAINT: {
      // Minimised, the form is not drawn: its window paints what it shows then.
      if (IsIconic(hwnd)) return passOn();
      PAINTSTRUCT ps{};
      HDC hdc = BeginPaint(hwnd, &ps);
      if (hdc) form->Draw(hdc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SKIN_LIST_NOTIFY: {
      // The program's handler reads the record during this call, so it may be released only
      // afterwards.
      LRESULT result = passOn();
      // The handler may have ended the window and with it the form.
      if (CSkinForm* still = SkinRegistry_FindForm(hwnd)) still->notices_.Handled(reinterpret_cast<SKIN_LIST_NOTIFY*>(lParam));
      return result;
    }
    case WM_NCDESTROY: {
      // The last message a window gets. The earlier procedure sees it first, then the form leaves
      // the registry before it is deleted, so no lookup can find a dead form.
      LRESULT result = passOn();
      SkinRegistry_RemoveForm(hwnd);
      delete form;
      return result;
    }
    default:
      if (message == FreeRetiredMessage() && message != 0) {
        // Frees the rows retired up to the serial in wParam: with 5, 6 and 7 waiting, a message
        // carrying 6 frees 5 and 6. Row 7 waits for its own message, as notices about it may still
        // be queued.
        std::erase_if(form->retired_, [wParam](const auto& r) { return r.first <= static_cast<uint64_t>(wParam); });
        return 0;
      }
      return passOn();
  }
}

// For the keyboard: opens the menu at the window's top left corner. A child window has no such
// menu and returns false, so the key is passed on.
bool CSkinForm::OpenSystemMenu() {
  if (GetWindowLongA(hwnd_, GWL_STYLE) & WS_CHILD) return false;
  CloseDropList();
  RECT window{};
  GetWindowRect(hwnd_, &window);
  return SkinMenuPopup_OpenSystem(hwnd_, POINT{window.left, window.top});
}

bool CSkinForm::OpenSystemMenuAt(POINT client) {
  if (GetWindowLongA(hwnd_, GWL_STYLE) & WS_CHILD) return false;
  // The title bar, or the form itself where no control lies.
  CSkinCtrl* over = HitTest(root_.get(), client);
  // A form without a title bar of its own (the desktop's frame shows its
  // caption) opens it where no control lies.
  bool bare = over == nullptr;
  // One title bar among the root's children is enough to rule out the bare area, wherever the
  // click fell.
  for (auto& child : root_->children) {
    bare = bare && !(child->shown && child->Contains(client)) && child->kind != SkinKind::TitleBar;
  }
  // A label lying directly in the title bar, such as a caption, counts as the bar itself.
  bool title = over != nullptr && (over->kind == SkinKind::TitleBar ||
                                   (over->kind == SkinKind::Label && over->parent && over->parent->kind == SkinKind::TitleBar));
  if (!bare && !title) return false;
  CloseDropList();
  POINT screen = client;
  ClientToScreen(hwnd_, &screen);
  return SkinMenuPopup_OpenSystem(hwnd_, screen);
}

namespace {

// A wider form takes its title bar along and keeps close buttons at its
// right edge; the other controls stay where the layout put them.
void FollowWidth(CSkinCtrl* c, int oldRight, int dx) {
  for (auto& child : c->children) {
    if (child->kind == SkinKind::TitleBar && child->rect.right >= oldRight - 1) {
      child->rect.right += dx;
      for (auto& inner : child->children) {
        if (inner->kind == SkinKind::Close || inner->rect.left > (child->rect.left + child->rect.right - dx) / 2) {
          inner->Offset(dx, 0);
        }
      }
    } else if (child->kind == SkinKind::Close && child->rect.right >= oldRight - 12) {
      child->Offset(dx, 0);
    }
  }
}

}  // namespace

void CSkinForm::OnSize() {
  CloseDropList();
  RECT client{};
  GetClientRect(hwnd_, &client);
  if (client.right <= 0 || client.bottom <= 0) return;  // minimised
  int dx = client.right - root_->rect.right;
  // Needs the old right edge, so it runs before the root takes the new size. Forms in child
  // windows keep their controls in place.
  if (dx != 0 && (GetWindowLongA(hwnd_, GWL_STYLE) & WS_CHILD) == 0) FollowWidth(root_.get(), root_->rect.right, dx);
  root_->rect = client;
  Invalidate();
}

namespace {
// Hides without asking Visible, since these controls are about to leave the tree and LayoutHosted
// will no longer reach them.
void HideHosted(CSkinCtrl* c) {
  if (c->hosted && IsWindow(c->hosted)) ShowWindow(c->hosted, SW_HIDE);
  for (auto& child : c->children) HideHosted(child.get());
}
}  // namespace

// Takes ownership of a row removed from its list and delays its end. Notices already posted may
// carry pointers to the row or its controls; the message posted here queues behind them, so the
// row goes only once they have been handled.
void CSkinForm::Retire(std::unique_ptr<CSkinCtrl> row) {
  Forget(row.get());
  row->shown = false;
  HideHosted(row.get());
  retired_.emplace_back(++retiredSerial_, std::move(row));
  PostMessageA(hwnd_, FreeRetiredMessage(), static_cast<WPARAM>(retiredSerial_), 0);
}

// Drops each pointer the form holds into a subtree that is going away. It must run while the
// subtree is still alive, as it walks the parent links.
void CSkinForm::Forget(CSkinCtrl* gone) {
  for (CSkinCtrl* c = dropped_; c; c = c->parent) {
    // Done before the pointers are cleared, as the open list's callbacks still refer to the combo.
    if (c == gone) CloseDropList();
  }
  ClearPointers(gone, focus_);
  CSkinCtrl* wasHot = hot_;
  ClearPointers(gone, hot_);
  // The tooltip goes only if it could belong to a control being removed.
  if (wasHot && !hot_) CSkinTooltip::Hide();
  ClearPointers(gone, clickedHot_);
  ClearPointers(gone, pressed_);
  ClearPointers(gone, dragging_);
  ClearPointers(gone, scrolling_);
  ClearPointers(gone, dropped_);
}
