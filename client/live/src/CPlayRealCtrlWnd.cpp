/*
 * Runs the button bar of a live cell, built from a skin form whose controls are looked up by name.
 * A click updates the bar's own toggle state and posts a numbered command to the parent, while
 * SetButtonState changes the same state from outside without posting. Relayout packs the buttons
 * from the left in one of two arrangements, normal or instant playback, according to m_nInstant
 * and the enable flags. Controls the form lacks stay null, and the code that touches them skips
 * null.
 */
#include "live/CPlayRealCtrlWnd.h"

#include "common/StringConv.h"
#include "live/LiveContext.h"
#include "live/LiveMessages.h"
#include "solvind32/Solvind32.h"
#include "winapi/winuser.h"

namespace {

// Create binds name i to m_ctrls[i], so the order here has to follow the control constants, and
// kCtrlCount must not exceed the number of names.
const char* const kCtrlNames[] = {
    "CtrlBarSnap", "CtrlBarRecord", "CtrlBarDigZoom", "CtrlBar3DZoom", "CtrlBarPtz", "CtrlBarVideoParam",
    "CtrlBarPresetConfig", "CtrlBarGotoPreset", "CtrlBarToWall", "CtrlBarTalk", "CtrlBarAddImpact",
    "CtrlBarRestart", "CtrlBarBackPlay", "CtrlBarInstantSave", "CtrlBarInstantPause", "CtrlBarInstantPreFrame",
    "CtrlBarInstantNextFrame", "BackPlayStatus", "SliderBarBackPlay", "CtrlbarIsgTaskName", "CtrlBarStop",
    "CtrlBarGridTrack"};

constexpr int kButtonWidth = 20;
// Below this width instant mode hides its row of buttons and leaves the back play button, the
// status text and the slider.
constexpr int kCompactWidth = 450;

// The enable flag of each control that has one.
enum Flag { fSnap, fRecord, fPtz, fDigZoom, f3DZoom, fVideoParam, fInstant, fPresetConfig, fGotoPreset, fGridTrack,
            fToWall, fAddImpact, fRestart, fTalk };

}  // namespace

CPlayRealCtrlWnd::CPlayRealCtrlWnd() {
  // Every control counts as enabled until SetButtonStates says otherwise.
  for (int& f : m_flags) f = 1;
}

CPlayRealCtrlWnd::~CPlayRealCtrlWnd() {
  if (GetSafeHwnd()) DestroyWindow();
}

// Fails only when the window itself cannot be made. Without a form the bar still exists, but the
// lookup loop does not run.
BOOL CPlayRealCtrlWnd::Create(CWnd* parent, UINT id) {
  RECT r{0, 0, 10, 10};
  if (!CWnd::Create(nullptr, "CtrlPlayWnd", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, r, parent, id))
    return FALSE;
  m_pForm = Skin_AttachForm("PlayRealCtrlBar", GetSafeHwnd());
  for (int i = 0; i < kCtrlCount && m_pForm; ++i)
    m_ctrls[i] = SkinForm_FindControl(m_pForm, SKIN_FIND_CONTROL, kCtrlNames[i], true);
  SetTalkText(Utf8ToAnsi("语音对讲").c_str());
  return TRUE;
}

void CPlayRealCtrlWnd::ShowCtrl(CSkinCtrl* ctrl, bool show) {
  if (ctrl) SkinCtrl_Show(ctrl, show);
}

void CPlayRealCtrlWnd::Check(int ctrl, int value) {
  if (m_ctrls[ctrl]) SkinCtrl_SetCheck(m_ctrls[ctrl], value ? 1 : 0);
}

void CPlayRealCtrlWnd::Post(int code) const {
  // The parent gets this after the click handler has ended, when the toggle state here is already
  // up to date.
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_LIVE_BAR_COMMAND, WPARAM(code), 0);
}

void CPlayRealCtrlWnd::SetButtonStates(const int* flags, int count) {
  // A shorter array leaves the remaining flags as they were, and entries beyond kFlagCount are
  // ignored.
  for (int i = 0; i < count && i < kFlagCount; ++i) m_flags[i] = flags[i];
  Relayout(m_nInstant);
}

// These codes are a separate set from those Post sends: 13 sets the talk state here, while
// Post(13) is sent for the instant save button. Code 14 ignores the value and clears all six
// toggles; unknown codes do nothing.
void CPlayRealCtrlWnd::SetButtonState(int code, int value) {
  switch (code) {
    case 1: m_nRecord = value; Check(kRecord, value); break;
    case 2: m_nPtz = value; Check(kPtz, value); break;
    case 3: m_nDigZoom = value; Check(kDigZoom, value); break;
    case 4: m_n3DZoom = value; Check(k3DZoom, value); break;
    case 10: m_nToWall = value; Check(kToWall, value); break;
    case 13: m_nTalk = value; Check(kTalk, value); break;
    case 14:
      m_nRecord = m_nToWall = m_nDigZoom = m_n3DZoom = m_nPtz = m_nTalk = 0;
      for (int c : {kRecord, kToWall, kDigZoom, k3DZoom, kPtz, kTalk}) Check(c, 0);
      break;
    default: break;
  }
}

void CPlayRealCtrlWnd::SetTalkText(const CString& text) {
  if (m_ctrls[kTalk]) SetCtrlText(m_ctrls[kTalk], text);
}

void CPlayRealCtrlWnd::SetTaskName(const CString& text) {
  // Kept even without a control on show, because LayoutNormal needs the name when instant mode
  // ends.
  m_strTaskName = text;
  if (!m_ctrls[kTaskName]) return;
  SetCtrlText(m_ctrls[kTaskName], text);
  ShowCtrl(m_ctrls[kTaskName], !text.IsEmpty() && !m_nInstant);
}

void CPlayRealCtrlWnd::SetInstantProgress(int current, int total) {
  if (m_ctrls[kSlider]) {
    // The range goes first, so that the new position falls within it.
    SkinSlider_SetRange(m_ctrls[kSlider], 0, total);
    SkinSlider_SetPos(m_ctrls[kSlider], current);
  }
  CString text;
  // Values are padded to two digits: 5 of 30 reads 05S/30S.
  text.Format("%02dS/%02dS", current, total);
  if (m_ctrls[kBackPlayStatus]) SetCtrlText(m_ctrls[kBackPlayStatus], text);
}

// Places the control 20 pixels wide at x (keeping its vertical place) and
// gives the x of the next one.
int CPlayRealCtrlWnd::Place(int ctrl, int x, int gap) {
  CSkinCtrl* c = m_ctrls[ctrl];
  // A missing control takes no room. One placed at x 5 with a gap of 5 covers 5 to 25, and the
  // next starts at 30.
  if (!c) return x;
  RECT r;
  SkinCtrl_GetRect(c, &r);
  SkinCtrl_SetRect(c, x, r.top, x + kButtonWidth, r.bottom);
  ShowCtrl(c, true);
  return x + kButtonWidth + gap;
}

void CPlayRealCtrlWnd::LayoutNormal(int x) {
  for (int c : {kInstantSave, kInstantPause, kPreFrame, kNextFrame, kBackPlayStatus, kSlider}) ShowCtrl(m_ctrls[c], false);
  // Pairs each control with its enable flag. The back play button goes by fInstant; it is shown
  // here but not moved.
  const std::pair<int, int> shown[] = {{kSnap, fSnap}, {kRecord, fRecord}, {kDigZoom, fDigZoom}, {k3DZoom, f3DZoom},
                                       {kPtz, fPtz}, {kVideoParam, fVideoParam}, {kPresetConfig, fPresetConfig},
                                       {kGotoPreset, fGotoPreset}, {kBackPlay, fInstant}, {kGridTrack, fGridTrack},
                                       {kToWall, fToWall}, {kAddImpact, fAddImpact}, {kRestart, fRestart},
                                       {kTalk, fTalk}};
  for (auto [c, f] : shown) ShowCtrl(m_ctrls[c], m_flags[f] != 0);
  // These four are placed whatever the width. With all of them on they start at 5, 30, 55 and 80,
  // and x ends at 105.
  for (auto [c, f] : {std::pair{kSnap, fSnap}, {kRecord, fRecord}, {kDigZoom, fDigZoom}, {k3DZoom, f3DZoom}})
    if (m_flags[f]) x = Place(c, x, 5);
  // Stands for no limit when the form has no restart control.
  int limit = 1 << 30;
  if (m_ctrls[kRestart]) {
    RECT r;
    SkinCtrl_GetRect(m_ctrls[kRestart], &r);
    // The restart button keeps its place and its left edge bounds the row, even when its flag has
    // hidden it.
    limit = r.left;
  }
  for (auto [c, f] : {std::pair{kPtz, fPtz}, {kVideoParam, fVideoParam}, {kPresetConfig, fPresetConfig},
                      {kGotoPreset, fGotoPreset}, {kGridTrack, fGridTrack}, {kToWall, fToWall},
                      {kAddImpact, fAddImpact}, {kTalk, fTalk}}) {
    if (!m_flags[f]) continue;
    // With x at 105 and a limit of 150, the first button ends at 125 and the second exactly at
    // 150, so both fit. The third would end at 175 and is hidden. As x then stays put, those after
    // it are hidden too.
    if (x + kButtonWidth > limit)
      ShowCtrl(m_ctrls[c], false);
    else
      x = Place(c, x, 5);
  }
  if (CSkinCtrl* name = m_ctrls[kTaskName]) {
    RECT r;
    SkinCtrl_GetRect(name, &r);
    // The name takes what is left: it starts one button width past x and keeps its right edge.
    SkinCtrl_SetRect(name, x + kButtonWidth, r.top, r.right, r.bottom);
    ShowCtrl(name, !m_strTaskName.IsEmpty());
  }
  Check(kBackPlay, 0);
}

void CPlayRealCtrlWnd::LayoutInstant(int x, int width) {
  for (int c : {kRecord, k3DZoom, kPtz, kPresetConfig, kGotoPreset, kToWall, kAddImpact, kRestart, kTalk, kTaskName})
    ShowCtrl(m_ctrls[c], false);
  for (int c : {kBackPlay, kInstantSave, kInstantPause, kPreFrame, kNextFrame, kBackPlayStatus, kSlider})
    ShowCtrl(m_ctrls[c], true);
  for (auto [c, f] : {std::pair{kSnap, fSnap}, {kDigZoom, fDigZoom}, {kVideoParam, fVideoParam}, {kGridTrack, fGridTrack}})
    ShowCtrl(m_ctrls[c], m_flags[f] != 0);
  // Sets the left-to-right order for instant mode. A flag of -1 marks a button that has no enable
  // flag and is always placed.
  const std::pair<int, int> order[] = {{kSnap, fSnap}, {kInstantSave, -1}, {kDigZoom, fDigZoom},
                                       {kVideoParam, fVideoParam}, {kGridTrack, fGridTrack}, {kInstantPause, -1},
                                       {kPreFrame, -1}, {kNextFrame, -1}};
  for (auto [c, f] : order)
    if (f < 0 || m_flags[f]) x = Place(c, x, 8);
  // Has to follow the placing, since Place shows each control it moves.
  if (width < kCompactWidth)
    for (int c : {kSnap, kRecord, kInstantSave, kInstantPause, kPreFrame, kNextFrame, kGridTrack, kDigZoom, kVideoParam})
      ShowCtrl(m_ctrls[c], false);
  Check(kBackPlay, 1);
}

void CPlayRealCtrlWnd::Relayout(int instant) {
  m_nInstant = instant;
  // Runs on resizing as well, so the display returns to 00S/00S until the next progress arrives.
  SetInstantProgress(0, 0);
  RECT rc;
  GetClientRect(&rc);
  if (!instant) {
    LayoutNormal(rc.left + 5);
  } else {
    if (!m_flags[fInstant]) return;
    LayoutInstant(rc.left + 5, rc.right - rc.left);
  }
  if (m_pForm) SkinForm_Repaint(m_pForm);
  Invalidate();
}

// Posts both off commands whether or not a mode was on, so the receiver must accept an off for a
// mode that is already off.
void CPlayRealCtrlWnd::ClearZoomModes() {
  Check(kDigZoom, 0);
  Check(k3DZoom, 0);
  m_nDigZoom = m_n3DZoom = 0;
  Post(7);
  Post(9);
}

void CPlayRealCtrlWnd::OnClick(CSkinCtrl* ctrl) {
  int which = -1;
  // Skin controls arrive as pointers, so the index is found by comparison. An unknown one leaves
  // -1 and falls to the default case.
  for (int i = 0; i < kCtrlCount; ++i)
    if (m_ctrls[i] == ctrl) which = i;
  // Changes the state and the check mark together and returns the new state, which picks the on or
  // the off code.
  auto flip = [this](int& state, int ctrlId) {
    state = state ? 0 : 1;
    Check(ctrlId, state);
    return state;
  };
  switch (which) {
    case kSnap: Post(1); break;
    case kRecord: m_nRecord = m_nRecord ? 0 : 1; Check(kRecord, m_nRecord ? 0 : 1); Post(m_nRecord ? 2 : 3); break;
    case kPtz: Post(flip(m_nPtz, kPtz) ? 4 : 5); break;
    case kDigZoom:
      // The two zoom modes exclude each other. With 3D zoom on, a click here posts 9 to end it and
      // then 6 to start digital zoom, and the posted order is kept.
      if (!m_nDigZoom && m_n3DZoom) { Check(k3DZoom, 0); m_n3DZoom = 0; Post(9); }
      Post(flip(m_nDigZoom, kDigZoom) ? 6 : 7);
      break;
    case k3DZoom:
      if (!m_n3DZoom && m_nDigZoom) { Check(kDigZoom, 0); m_nDigZoom = 0; Post(7); }
      Post(flip(m_n3DZoom, k3DZoom) ? 8 : 9);
      break;
    case kVideoParam: Post(10); break;
    case kBackPlay: {
      // Taken before Relayout changes m_nInstant. Entering posts 7, 9 and 11; leaving posts 7, 9
      // and 12 and also clears the pause, so the next entry starts unpaused.
      bool on = !m_nInstant;
      ClearZoomModes();
      if (!on) { m_nPause = 0; Check(kInstantPause, 0); }
      Relayout(on ? 1 : 0);
      Post(on ? 11 : 12);
      break;
    }
    case kInstantSave: Post(13); break;
    case kInstantPause: Post(flip(m_nPause, kInstantPause) ? 14 : 15); break;
    // Stepping a frame implies a pause, so the button is checked without posting 14. The next
    // click on pause then posts 15 and resumes.
    case kPreFrame: m_nPause = 1; Check(kInstantPause, 1); Post(16); break;
    case kNextFrame: m_nPause = 1; Check(kInstantPause, 1); Post(17); break;
    case kStop: Post(19); break;
    case kPresetConfig: Post(20); break;
    case kGotoPreset: Post(21); break;
    case kGridTrack: Post(22); break;
    case kToWall: Post(flip(m_nToWall, kToWall) ? 23 : 24); break;
    case kAddImpact: Post(25); break;
    case kRestart: Post(26); break;
    case kTalk: Post(flip(m_nTalk, kTalk) ? 27 : 28); break;
    default: break;
  }
}

LRESULT CPlayRealCtrlWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SKIN_PRESSED:
      live::ForwardMiniUIMouse(GetSafeHwnd(), message);
      break;
    case WM_SKIN_CLICKED:
      live::ForwardMiniUIMouse(GetSafeHwnd(), message);
      OnClick(reinterpret_cast<CSkinCtrl*>(wParam));
      return 0;
    // The slider reports its position in lParam, and it is passed on in wParam.
    case WM_SKIN_SLIDER_MOVED:
      // Once the thumb is let go, so the worker seeks once per move.
      if (m_ctrls[kSlider] && reinterpret_cast<CSkinCtrl*>(wParam) == m_ctrls[kSlider])
        if (CWnd* parent = GetParent()) parent->PostMessage(WM_LIVE_BAR_SLIDER, WPARAM(lParam), 0);
      return 0;
    case WM_MOUSEMOVE:
      live::ForwardMiniUIMouse(GetSafeHwnd(), message);
      break;
    case WM_DESTROY:
      // The form and its controls end with the window.
      m_pForm = nullptr;
      // Calls that come after this find null controls and do nothing.
      for (CSkinCtrl*& c : m_ctrls) c = nullptr;
      break;
    case WM_SIZE: {
      LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      Relayout(m_nInstant);
      return r;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
