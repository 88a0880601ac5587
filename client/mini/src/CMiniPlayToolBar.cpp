/*
 * Runs the player's button bar on a skin form. A click is matched to its control by OnClick: speed
 * buttons are handled here and sent straight to the play worker, while the others become numbered
 * WM_MINI_TOOLBAR_CMD messages for the parent. In the other direction SetMode, SetSpeed,
 * RefreshAdaptCheck and SetFullScreen bring the buttons in line with the player's state. Mouse
 * presses, moves and releases are passed to the parent as well.
 */
#include "mini/CMiniPlayToolBar.h"

#include "protocol/PlayCtrlParams.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "playback/PlayBackPageModel.h"
#include "MiniFormLayout.h"
#include "solvind32/Solvind32.h"
#include "winapi/winuser.h"

namespace {

constexpr int kPlayWorker = 1;
constexpr const char* kPlaybackControls[] = {"MiniSpeedCtrl", "MiniCheckBoxPlay", "ButtonNextFrame", "ButtonPBStop"};

}  // namespace

CMiniPlayToolBar::~CMiniPlayToolBar() {
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CMiniPlayToolBar::CreateToolBar(CWnd* parent) {
  RECT r{0, 0, 10, 10};
  return CreateEx(0, nullptr, "ToolbarWnd", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, r, parent, kId);
}

CSkinCtrl* CMiniPlayToolBar::Find(const char* name) const { return mini::FindControl(m_pForm, name); }

// The playback controls and the live button take turns: one group is shown and the other hidden.
// On both play buttons a set check means not playing, so playback 1 with playing 0 checks
// MiniCheckBoxPlay and playing 1 clears it.
void CMiniPlayToolBar::SetMode(int playback, int playing) {
  for (const char* name : kPlaybackControls)
    if (CSkinCtrl* c = Find(name)) SkinCtrl_Show(c, playback != 0);
  if (CSkinCtrl* play = Find("MiniCheckBoxPlay")) SkinCtrl_SetCheck(play, playback && !playing ? 1 : 0);
  if (CSkinCtrl* live = Find("MiniCheckBoxPRPlay")) {
    SkinCtrl_Show(live, playback == 0);
    SkinCtrl_SetCheck(live, !playback && !playing ? 1 : 0);
  }
  if (m_pForm) SkinForm_Repaint(m_pForm);
}

void CMiniPlayToolBar::SetSpeed(int index) {
  // An index outside the table changes nothing, and the current speed stays.
  if (index < 0 || index >= PlayBackPageModel::kSpeedCount) return;
  SelectSpeed(Find(PlayBackPageModel::SpeedButton(index)));
}

// The speed is sent even when the form lacks the button: the worker must
// play at the speed the player keeps.
void CMiniPlayToolBar::SelectSpeed(CSkinCtrl* button) {
  // No button, or one that is not a speed button, gives -1, and the speed last chosen in m_nSpeed
  // is sent again.
  int index = button ? PlayBackPageModel::SpeedOfButton(SkinCtrl_GetName(button)) : -1;
  if (index < 0) index = m_nSpeed;
  // Every speed button is set in turn, so that just the chosen one is left checked.
  for (int i = 0; i < PlayBackPageModel::kSpeedCount; ++i)
    if (CSkinCtrl* b = Find(PlayBackPageModel::SpeedButton(i))) SkinRadio_SetCheck(b, i == index ? 1 : 0);
  PLAYBACK_SPEED_PARAM speed{PLAY_WND_KEY_ALL, index};
  CWorkProcessMgr::GetInstance()->SendCmd(kPlayWorker, PLAY_CMD_PLAYBACK_SPEED, &speed, sizeof speed);
  if (CSkinCtrl* text = Find("StaticCurSpeed")) SetCtrlText(text, PlayBackPageModel::SpeedText(index));
  m_nSpeed = index;
}

void CMiniPlayToolBar::RefreshAdaptCheck(int fill) {
  // The check is the reverse of the value: fill 0 sets it.
  if (CSkinCtrl* adapt = Find("CheckBoxAdaptWnd")) SkinCtrl_SetCheck(adapt, fill == 0 ? 1 : 0);
}

void CMiniPlayToolBar::SetFullScreen(int on) {
  if (CSkinCtrl* full = Find("CheckBoxFullScreen")) SkinCtrl_SetCheck(full, on != 0 ? 1 : 0);
  // The configuration button is hidden while in full screen.
  if (CSkinCtrl* config = Find("ButtonConfig")) SkinCtrl_Show(config, on == 0);
  if (m_pForm) SkinForm_Repaint(m_pForm);
}

void CMiniPlayToolBar::Post(int code, int value) {
  // Posted, so the click handler has finished before the parent acts on the command.
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_MINI_TOOLBAR_CMD, WPARAM(code), LPARAM(value));
}

void CMiniPlayToolBar::OnClick(CSkinCtrl* ctrl) {
  if (ctrl == nullptr) return;
  // Tested first and by name, so one branch serves all speed buttons.
  if (PlayBackPageModel::SpeedOfButton(SkinCtrl_GetName(ctrl)) >= 0) {
    SelectSpeed(ctrl);
  } else if (ctrl == Find("MiniCheckBoxPlay")) {
    // A set check is the state SetMode uses for paused playback. It sends 6 with value 1, a
    // cleared one sends 7.
    if (SkinCtrl_GetCheck(ctrl)) Post(6, 1);
    else Post(7, 0);
  } else if (ctrl == Find("ButtonNextFrame")) {
    Post(10, 0);
  } else if (ctrl == Find("ButtonPBStop")) {
    Post(8, 0);
  } else if (ctrl == Find("MiniCheckBoxPRPlay")) {
    Post(SkinCtrl_GetCheck(ctrl) ? 4 : 3, 0);
  } else if (ctrl == Find("ButtonConfig")) {
    Post(2, 0);
  } else if (ctrl == Find("CheckBoxFullScreen")) {
    // Follows the new check at once, as SetFullScreen does, without waiting for the parent.
    if (CSkinCtrl* config = Find("ButtonConfig")) SkinCtrl_Show(config, SkinCtrl_GetCheck(ctrl) == 0);
    Post(0, 0);
  } else if (ctrl == Find("CheckBoxAdaptWnd")) {
    Post(1, 0);
  }
}

// The right-hand group keeps to the right edge as the player is resized.
void CMiniPlayToolBar::Layout() {
  if (m_pForm == nullptr) return;
  RECT rc{};
  GetClientRect(&rc);
  mini::KeepToTheRight(m_pForm, {"ButtonConfig", "CheckBoxFullScreen", "CheckBoxAdaptWnd"}, rc.right - 4);
  SkinForm_Repaint(m_pForm);
}

LRESULT CMiniPlayToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      m_pForm = Skin_AttachForm("MiniToolBar", GetSafeHwnd());
      // Starts in live mode, not playing. The form has to be attached first, or there would be no
      // controls to set.
      SetMode(0, 0);
      return 0;
    case WM_SIZE: {
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      Layout();
      return r;
    }
    case WM_MOUSEMOVE:
      if (CWnd* parent = GetParent()) parent->PostMessage(WM_MOUSEMOVE, 0, 0);
      break;
    case WM_LBUTTONDOWN:
      // The parent gets the press, and the capture taken next brings the release here even if the
      // pointer has left the bar.
      if (CWnd* parent = GetParent()) parent->PostMessage(WM_LBUTTONDOWN, 0, 0);
      ::SetCapture(m_hWnd);
      break;
    case WM_LBUTTONUP:
      if (CWnd* parent = GetParent()) parent->PostMessage(WM_LBUTTONUP, 0, 0);
      ReleaseCapture();
      break;
    case WM_SKIN_CLICKED:
      // A skin click also ends the press for the parent, so the release is posted and the capture
      // dropped before the button's own command goes out.
      if (CWnd* parent = GetParent()) parent->PostMessage(WM_LBUTTONUP, 0, 0);
      ReleaseCapture();
      OnClick(reinterpret_cast<CSkinCtrl*>(wParam));
      return 0;
    case WM_SKIN_PRESSED:
      return 0;
    case WM_DESTROY:
      // Layout and the repaint calls test this pointer and do nothing once it is null.
      m_pForm = nullptr;
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
