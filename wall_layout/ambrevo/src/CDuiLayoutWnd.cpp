/*
 * Puts a skin-drawn frame around one layout window and stands between that window and the owner.
 * Creating the window leads through WM_CREATE to BuildForm, which loads the form, finds its
 * controls and hosts the layout window in one of them. Size changes pass through OnSize, which
 * takes off the frame's share, places the controls and gives the rest to the layout model.
 * Notifications from the inner window arrive in HandleMessage and are posted or sent on to the
 * owner, with this window put in wParam. Records carried in lParam change hands on the way and are
 * dropped when they cannot be delivered.
 */
#include "CDuiLayoutWnd.h"

#include "LayoutHandles.h"
#include "LayoutPayload.h"
#include "LayoutVariant.h"
#include "solvind32/Solvind32.h"

namespace {

constexpr UINT WM_EXITSIZEMOVE = 0x0232;
constexpr UINT WM_SKIN_MOVED = 0x785;
// These must agree with the frame sizes in the class: two borders make kFrameWidth (4 + 4 = 8),
// and title plus lower border make kFrameHeight (32 + 4 = 36).
constexpr int kTitle = 32;
constexpr int kBorder = 4;

// Selects by numeric ranges, so a new message constant whose value falls inside one of them is
// relayed without further code.
bool IsPostedRelay(UINT m) {
  return (m >= WM_LAYOUT_CAN_MERGE && m <= WM_LAYOUT_SPLICE_CLOSE) || (m >= WM_LAYOUT_DBLCLK && m <= WM_LAYOUT_SELECTED) ||
         (m >= WM_LAYOUT_TB_PAUSE && m <= WM_LAYOUT_TB_SPEED);
}
bool IsSentRelay(UINT m) {
  // Which message ends the range depends on the variant; one beyond it falls through to the base
  // class.
  const UINT last = LayoutVariant::kFrameFollowsModel ? WM_LAYOUT_CRUISE_MOVED : WM_LAYOUT_DRAW_TOO_SMALL;
  return m >= WM_LAYOUT_CRUISE_OPEN && m <= last;
}
// Which relayed messages carry a payload record in lParam.
bool CarriesRecord(UINT m) {
  // Must match what the senders put in lParam: a message listed here has its lParam passed to
  // LayoutPayload::Drop when delivery fails, while an unlisted one with a record would leak it.
  return m == WM_LAYOUT_SPLICE_CLOSE || (m >= WM_LAYOUT_CRUISE_OPEN && m <= WM_LAYOUT_CRUISE_MOVED) ||
         (m >= WM_LAYOUT_DBLCLK && m <= WM_LAYOUT_RBUTTONUP) || m == WM_LAYOUT_SELECTED ||
         (m >= WM_LAYOUT_TB_PAUSE && m <= WM_LAYOUT_TB_SPEED);
}

}  // namespace

bool CDuiLayoutWnd::Create(HWND parent, const RECT* rect) {
  // The owner is stored first, because creating the window already runs messages through
  // HandleMessage, which reads m_owner.
  m_owner = parent;
  const RECT r = rect ? *rect : RECT{0, 0, 0, 0};
  if (CWndBase::Create(parent, "", WS_CHILD, 0, r) == 0) return false;
  MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  return true;
}

// Runs during WM_CREATE. Any missing piece ends the setup early and leaves the later pointers
// null, so m_host and the inner window's handle are tested again before use elsewhere.
void CDuiLayoutWnd::BuildForm() {
  CSkin* skin = LayoutHandles::Skin();
  if (skin == nullptr) return;
  m_form = Skin_CreateForm(skin, "ConfigWnd", m_hWnd);
  if (m_form == nullptr) return;
  SkinForm_RegisterMessage(m_form, WM_EXITSIZEMOVE);
  SkinForm_RegisterMessage(m_form, WM_SIZE);
  m_title = SkinForm_FindControl(m_form, SKIN_FIND_CONTROL, "fmTitle", true);
  m_close = SkinForm_FindControl(m_form, SKIN_FIND_CONTROL, "btnClose", true);
  m_host = SkinForm_FindControl(m_form, SKIN_FIND_CONTROL, "LayoutWnd", true);
  if (!m_title || !m_close || !m_host) return;
  const SKIN_POSITION place = SkinCtrl_GetPosition(m_host);
  const RECT inner{0, 0, place.width, place.height};
  if (!m_layout.Create(m_hWnd, &inner)) return;
  // A hosted layout window passes resize requests up to this frame instead of resizing itself.
  m_layout.SetHosted(true);
  SkinCtrl_HostWindow(m_host, m_layout.GetHWND());
  m_layout.ShowWindow(SW_SHOW);
  SkinCtrl_Refresh(m_host);
}

// Takes the outer size and derives the inner one. Where the frame does not follow the model, each
// side is kept to at least kMinArea: 80 x 80 leaves 72 x 44, both become 100, and the window is
// resized to 108 x 136. The WM_SIZE that follows matches exactly and goes on to the placing.
void CDuiLayoutWnd::OnSize(int width, int height) {
  int w = width - kFrameWidth;
  int h = height - kFrameHeight;
  if (!LayoutVariant::kFrameFollowsModel) {
    if (w <= kMinArea) w = kMinArea;
    if (h <= kMinArea) h = kMinArea;
    if (w + kFrameWidth != width || h + kFrameHeight != height) {
      SetWindowPos(m_hWnd, 0, 0, 0, w + kFrameWidth, h + kFrameHeight, SWP_NOMOVE | SWP_NOZORDER);
      return;  // the resize comes back as WM_SIZE with the kept size
    }
  }
  PlaceInside(w, h);
  if (!LayoutVariant::kFrameFollowsModel) Refresh();
  m_layout.GetModel().SetSize(w, h);
}

// The skin form lays out its title, close box and host control itself; the
// hosted window follows the host control.
void CDuiLayoutWnd::PlaceInside(int w, int h) {
  if (m_host) {
    SkinCtrl_SetPosition(m_host, SKIN_POSITION{kBorder, kTitle, w, h});
    // The box is 20 wide and starts 28 from the frame's right edge, leaving 8 free. For w = 300
    // the frame is 308 wide and the box covers 280 to 300.
    SkinCtrl_SetPosition(m_close, SKIN_POSITION{w + kFrameWidth - 28, 6, 20, 20});
    SkinCtrl_SetPosition(m_title, SKIN_POSITION{0, 0, w + kFrameWidth, kTitle});
  }
  if (m_layout.GetHWND()) m_layout.MoveWindow(kBorder, kTitle, w, h, TRUE);
}

void CDuiLayoutWnd::Refresh() {
  if (m_form) SkinForm_Repaint(m_form);
  m_layout.Refresh();
}

// The caller gives the size of the layout area, and the frame is added here: 200 x 150 makes a
// window of 208 x 186. Positions of 0 or less are refused along with empty sizes.
bool CDuiLayoutWnd::SetWndPos(int x, int y, int width, int height) {
  if (x <= 0 || y <= 0 || width <= 0 || height <= 0) return false;
  MoveWindow(x, y, width + kFrameWidth, height + kFrameHeight, TRUE);
  Refresh();
  return true;
}

// Reports the inner layout window's rectangle, not the frame's, which matches the size taken by
// SetWndPos. Without an inner window the rectangle is all zeros and the result is still true.
bool CDuiLayoutWnd::GetWndPos(int* x, int* y, int* width, int* height) {
  RECT inner{0, 0, 0, 0};
  if (m_layout.GetHWND()) m_layout.GetWindowRect(inner);
  ReportPos(m_owner, inner, x, y, width, height);
  return true;
}

LRESULT CDuiLayoutWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      BuildForm();
      break;
    case WM_DESTROY:
      m_layout.DestroyWindow();
      break;
    case WM_SIZE:
      // Values 0 and 2 are restored and maximized. Minimizing is passed over, so the layout keeps
      // its last real size.
      if (wParam == 0 || wParam == 2) {
        OnSize(LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
      }
      break;
    case WM_EXITSIZEMOVE:
    case WM_SKIN_MOVED:
      if (m_owner) ::PostMessageA(m_owner, WM_LAYOUT_FRAME_MOVED, reinterpret_cast<WPARAM>(this), 0);
      break;
    case WM_SKIN_CLICKED:
      if (m_owner && wParam != 0 && reinterpret_cast<CSkinCtrl*>(wParam) == m_close) {
        ::PostMessageA(m_owner, WM_LAYOUT_FRAME_CLOSE, reinterpret_cast<WPARAM>(this), 0);
      } else if (!LayoutVariant::kFrameFollowsModel && m_owner && wParam != 0 &&
                 reinterpret_cast<CSkinCtrl*>(wParam) == m_title) {
        ::PostMessageA(m_owner, WM_LAYOUT_FRAME_BUTTON, reinterpret_cast<WPARAM>(this), 0);
      }
      return 0;
    case WM_LAYOUT_RESIZE_REQUEST:
      // wParam and lParam hold the wanted layout area without the frame, which is added below.
      if (!LayoutVariant::kFrameFollowsModel) break;
      SetWindowPos(m_hWnd, 0, 0, 0, static_cast<int>(wParam) + kFrameWidth, static_cast<int>(lParam) + kFrameHeight,
                   SWP_NOMOVE | SWP_NOZORDER);
      Refresh();
      return 0;
    default:
      // A payload travels on; whoever finally reads it frees it, and one
      // that cannot travel on is freed here.
      if (IsPostedRelay(message)) {
        // A successful post hands the record to the owner. With no owner, or when the post fails,
        // nobody will read it, so it is dropped here.
        if (m_owner == 0 || !::PostMessageA(m_owner, message, reinterpret_cast<WPARAM>(this), lParam)) {
          if (CarriesRecord(message)) LayoutPayload::Drop(lParam);
        }
        return 0;
      }
      if (IsSentRelay(message)) {
        // A sent message returns the owner's own answer; -1 stands for no owner to ask, the same
        // value CLayoutWnd::SendNotify uses.
        if (m_owner != 0 && IsWindow(m_owner)) {
          return ::SendMessageA(m_owner, message, reinterpret_cast<WPARAM>(this), lParam);
        }
        if (CarriesRecord(message)) LayoutPayload::Drop(lParam);
        return -1;
      }
      break;
  }
  return CWndBase::HandleMessage(message, wParam, lParam);
}
