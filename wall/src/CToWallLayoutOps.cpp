// The wall view's window: its skin form, fitting the layout windows into
// it, clearing it and turning the engine's selection into the dialog's.
#include <algorithm>

#include "bexmoor/Bexmoor.h"
#include "mirrel/mirrel.h"
#include "pendrova/CToWallLayout.h"
#include "polvenna/Polvenna.h"
#include "solvind32/Solvind32.h"

namespace {

constexpr const char* kFile = "CToWallLayoutOps.cpp";

// The engine's notifications that carry a record the receiver frees.
bool CarriesRecord(UINT message) {
  // A notification that carries a record must be listed here or handled by its own case, otherwise
  // the record leaks. WM_LAYOUT_SELECTED is absent because HandleMessage deletes its record
  // itself.
  switch (message) {
    case WM_LAYOUT_SPLICE_CLOSE:
    case WM_LAYOUT_CRUISE_OPEN:
    case WM_LAYOUT_CRUISE_CLOSE:
    case WM_LAYOUT_CRUISE_MOVED:
    case WM_LAYOUT_DBLCLK:
    case WM_LAYOUT_LBUTTONUP:
    case WM_LAYOUT_RBUTTONUP:
    case WM_LAYOUT_TB_PAUSE:
    case WM_LAYOUT_TB_PLAY:
    case WM_LAYOUT_TB_STOP:
    case WM_LAYOUT_TB_SPEED:
      return true;
    default:
      return false;
  }
}

}  // namespace

LRESULT CToWallLayout::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // initialised_ is set once the form exists; until then AdaptiveRegion does nothing.
      if (!initialised_) {
        skin_ = Skin_OpenPackageA("skin\\public\\Tvwall\\ToTvwallSkin.dui", "skin\\public\\Tvwall\\ToTvwallSkin.skn");
        form_ = skin_ == nullptr ? nullptr : Skin_CreateForm(skin_, "DUIToWallLayout", m_hWnd);
        initialised_ = form_ != nullptr;
      }
      break;
    case WM_DESTROY:
      DestroyHandles();
      break;
    case WM_SIZE:
      AdaptiveRegion();
      break;
    case WM_LAYOUT_SELECTED: {
      auto* record = reinterpret_cast<LayoutNotifyRecord*>(lParam);
      if (record != nullptr) {
        OnSelected(reinterpret_cast<LayoutHandle>(wParam), *record);
        // The record belongs to this handler. OnSelected gets it by reference and must not keep
        // it.
        delete record;
      }
      return 0;
    }
    default:
      // The view reads no other notification; their records are freed unread.
      if (CarriesRecord(message)) {
        delete reinterpret_cast<LayoutNotifyRecord*>(lParam);
        return 0;
      }
      break;
  }
  return CWndBase::HandleMessage(message, wParam, lParam);
}

// Resetting the members along with the skin lets a later WM_CREATE load it afresh.
void CToWallLayout::OnFinalMessage(HWND) {
  if (skin_ != nullptr) Skin_Release(skin_);
  skin_ = nullptr;
  form_ = nullptr;
  initialised_ = false;
}

void CToWallLayout::ChangeTvwall() {
  if (client_ == nullptr) {
    InfoCtrlShow(boxOwner_, INFO_DIALOG_NOTICE, Polvenna_Text("LANTW_MSG_GET_TVWALL_FAILED").c_str());
    mirrel_write(5, "tvwall", "<%s [%d] - %s> <\xC7\xD0\xBB\xBB\xB5\xE7\xCA\xD3\xC7\xBD\xCA\xA7\xB0\xDC\xA3\xAC\xC3\xBB"
                 "\xD3\xD0\xB5\xD7\xB2\xE3\xD2\xB5\xCE\xF1\xBD\xD3\xBF\xDA>", kFile, __LINE__, "CToWallLayout::ChangeTvwall");
    return;
  }
  // The model is refreshed before CreateLayout copies it. Fitting to the view follows through the
  // posted WM_SIZE, which leads to AdaptiveRegion.
  client_->UpdateAllData();
  CreateLayout();
  PostMessageA(WM_SIZE);
}

void CToWallLayout::Clear() {
  DestroyHandles();
  areas_.clear();
  uris_.clear();
  ids_.clear();
  contentWidth_ = contentHeight_ = 0;
  // The window id alone marks the selection as empty.
  selection_.wallWindowId = -1;
  if (m_hWnd != 0) PostMessageA(WM_SIZE);
}

// Shrinks the layout windows to fit the view, keeping their proportions; it does not enlarge them.
// Content of 2000 x 1000 in a view of 1000 x 800 gives scales 0.5 and 0.8; the smaller wins, and
// the content becomes 1000 x 500.
void CToWallLayout::AdaptiveRegion() {
  if (!initialised_ || m_hWnd == 0) return;
  RECT view{};
  GetClientRect(view);
  const int width = view.right - view.left;
  const int height = view.bottom - view.top;
  // An empty view has no extent, and the scale below would divide by zero.
  if (contentWidth_ == 0 || contentHeight_ == 0) return;
  if (width >= contentWidth_ && height >= contentHeight_) return;
  const double scale = std::min(static_cast<double>(width) / contentWidth_, static_cast<double>(height) / contentHeight_);
  int right = 0, bottom = 0;
  for (LayoutHandle h : handles_) {
    HWND wnd = Layout_GetHwnd(h);
    RECT r{};
    ::GetWindowRect(wnd, &r);
    // GetWindowRect answers in screen coordinates, while MoveWindow places a child relative to its
    // parent.
    POINT topLeft{r.left, r.top};
    ScreenToClient(topLeft);
    const int x = static_cast<int>(topLeft.x * scale);
    const int y = static_cast<int>(topLeft.y * scale);
    const int w = static_cast<int>((r.right - r.left) * scale);
    const int hgt = static_cast<int>((r.bottom - r.top) * scale);
    if (!::MoveWindow(wnd, x, y, w, hgt, TRUE)) {
      mirrel_write(2, "tvwall", "<%s [%d] - %s> <MoveWindow failed>", kFile, __LINE__, "CToWallLayout::AdaptiveRegion");
      continue;
    }
    right = std::max(right, x + w);
    bottom = std::max(bottom, y + hgt);
  }
  // The new extent replaces the old one, because the next call scales the windows from their
  // present size, not from the model's.
  contentWidth_ = right;
  contentHeight_ = bottom;
}

void CToWallLayout::OnSelected(LayoutHandle h, const LayoutNotifyRecord& record) {
  // Clears the selection in the other areas, so one area at a time holds it.
  for (LayoutHandle other : handles_) {
    if (other != h) Layout_ClearSelWndList(other);
  }
  int bind = -1, state = 0, alarm = 0;
  // A nonzero second names a cruise cell, otherwise first is the key of a plain window. If the
  // cell's parent is not found, the previous selection stays as it was.
  if (record.second != 0) {
    int key = 0;
    if (!Layout_GetCruiseWndParentID(h, record.second, &key)) return;
    if (!Layout_GetCruiseWndBindID(h, key, record.second, &bind)) bind = -1;
    selection_.layout = h;
    selection_.key = -record.second;
    Layout_GetCruiseWndState(h, key, record.second, &state, &alarm);
  } else {
    if (!Layout_GetWndBindID(h, record.first, &bind)) bind = -1;
    selection_.layout = h;
    selection_.key = record.first;
    Layout_GetWndState(h, record.first, &state, &alarm);
  }
  selection_.uri = WindowUri(h, selection_.key);
  // With bit 0x10 set, as in state 0x11, the window cannot be chosen: the engine's selection is
  // cleared and the id becomes -1, although uri and key are filled in.
  if ((state & 0x10) != 0) {
    Layout_ClearSelWndList(h);
    selection_.wallWindowId = -1;
  } else {
    selection_.wallWindowId = bind;
  }
}

// Uses find on both levels, so an unknown handle or key yields an empty string and adds no entry.
std::string CToWallLayout::WindowUri(LayoutHandle handle, int key) const {
  auto area = uris_.find(handle);
  if (area == uris_.end()) return {};
  auto it = area->second.find(key);
  return it == area->second.end() ? std::string() : it->second;
}

int CToWallLayout::WindowId(const std::string& uri) const {
  auto it = ids_.find(uri);
  return it == ids_.end() ? -1 : it->second;
}
