/*
 * Shows the playback button bar of a cell and turns clicks into codes for its parent.
 * PlayBackCtrlModel decides which buttons show, where they sit and which code a click gives; this
 * window applies that to the skin controls. Flags go into the model and come out through Layout,
 * while clicks pass through the model and are posted as WM_PLAYBACK_CTRL_CODE. Register has to run
 * before a bar is asked for through IPlayBackCtrlBar.
 */
#include "playback/CPlayBackCtrlWnd.h"

#include <memory>

#include "live/LiveContext.h"
#include "solvind32/Solvind32.h"
#include "winapi/winuser.h"

void CPlayBackCtrlWnd::Register() {
  IPlayBackCtrlBar::SetMaker([] { return std::unique_ptr<IPlayBackCtrlBar>(new CPlayBackCtrlWnd()); });
}

CPlayBackCtrlWnd::~CPlayBackCtrlWnd() {
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CPlayBackCtrlWnd::CreateBar(CWnd* parent, UINT id) {
  RECT r{0, 0, 10, 10};
  if (!CWnd::Create(nullptr, "CtrlPlayWnd", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, r, parent, id))
    return FALSE;
  form_ = Skin_AttachForm("PlayBackCtrlBar", GetSafeHwnd());
  // Set last: a WM_SIZE that arrives during Create reaches Layout, which returns until both the
  // form and this flag are there.
  created_ = true;
  return TRUE;
}

CSkinCtrl* CPlayBackCtrlWnd::Find(const char* name) const {
  return form_ ? SkinForm_FindControl(form_, SKIN_FIND_CONTROL, name, true) : nullptr;
}

void CPlayBackCtrlWnd::MoveCtrl(CSkinCtrl* ctrl, int left, int right) {
  if (!ctrl) return;
  RECT r;
  SkinCtrl_GetRect(ctrl, &r);
  SkinCtrl_SetRect(ctrl, left, r.top, right, r.bottom);
}

void CPlayBackCtrlWnd::SetButtonStates(const int* flags, int count) {
  model_.SetButtonStates(flags, count);
  Layout();
}

// Type 10 unchecks record, zoom and pause together. Another type touches its own box only: type 6
// with value 1 checks just the pause button.
void CPlayBackCtrlWnd::SetButtonState(int type, int value) {
  model_.SetButtonState(type, value);
  const std::pair<int, const char*> checks[] = {{1, "PBCtrlBarRecord"}, {2, "PBCtrlBarDigZoom"}, {6, "PBCtrlBarPause"}};
  for (auto [t, name] : checks)
    if (type == t || type == 10)
      if (CSkinCtrl* c = Find(name)) SkinCtrl_SetCheck(c, type == 10 ? 0 : (value ? 1 : 0));
}

void CPlayBackCtrlWnd::Layout() {
  if (!created_ || !form_) return;
  RECT rc;
  GetClientRect(&rc);
  // The buttons may use the room up to the stop button, or the full width when the skin has none.
  int stopLeft = rc.right;
  if (CSkinCtrl* stop = Find("PBCtrlBarStopPlay")) {
    RECT r;
    SkinCtrl_GetRect(stop, &r);
    stopLeft = r.left;
  }
  for (const PlayBackCtrlModel::Placement& p : model_.Layout(rc.left, stopLeft)) {
    CSkinCtrl* c = Find(p.control.c_str());
    if (!c) continue;
    // A hidden button keeps its old rectangle, as the model's position counts only for shown ones.
    if (p.visible) MoveCtrl(c, p.left, p.right);
    SkinCtrl_Show(c, p.visible);
  }
  SkinForm_Repaint(form_);
  Invalidate();
}

void CPlayBackCtrlWnd::OnClick(CSkinCtrl* ctrl) {
  static const char* const kNames[] = {"PBCtrlBarSnap", "PBCtrlBarRecord", "PBCtrlBarDigZoom", "PBCtrlBarMultiPlay",
                                       "PBCtrlBarSeekPre", "PBCtrlBarVideoParam", "PBCtrlBarPause",
                                       "PBCtrlBarTimeCorrention", "PBCtrlBarGridTrack", "PBCtrlBarAddImpact",
                                       "PBCtrlBarStopPlay", "PBCtrlBarStop"};
  for (const char* name : kNames) {
    if (Find(name) != ctrl) continue;
    const int code = model_.Click(name);
    if (CSkinCtrl* c = Find(name)) {
      // Read after Click, so the drawn check matches the toggle the code was made from.
      if (code == 4 || code == 5) SkinCtrl_SetCheck(c, model_.ZoomToggle());
      if (code == 12 || code == 13) SkinCtrl_SetCheck(c, model_.PauseToggle());
    }
    // Posted, so the parent acts after this handler has returned.
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_PLAYBACK_CTRL_CODE, WPARAM(code), 0);
    return;
  }
}

LRESULT CPlayBackCtrlWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SKIN_PRESSED:
    case WM_MOUSEMOVE:
      live::ForwardMiniUIMouse(GetSafeHwnd(), message);
      break;
    case WM_SKIN_CLICKED:
      live::ForwardMiniUIMouse(GetSafeHwnd(), message);
      OnClick(reinterpret_cast<CSkinCtrl*>(wParam));
      return 0;
    case WM_DESTROY:
      form_ = nullptr;  // the form ends with the window
      created_ = false;
      break;
    case WM_SIZE: {
      // The base class takes the new size first, then the buttons are placed in it.
      LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      Layout();
      return r;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
