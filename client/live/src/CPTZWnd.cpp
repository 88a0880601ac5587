/*
 * Drives a popup panel with the PTZ controls for presets, cruises and locus runs. WM_CREATE
 * attaches the skin form, looks up its controls and applies a default state; later messages go to
 * the handler for the click, combo, slider or state concerned. Each edit works with the combo
 * beside it: a selection is copied into the edit, and the number to call is worked out from the
 * edit's text. Validation then enables the buttons, for cruises according to the run recorded
 * under the camera's index code.
 */
#include "live/CPTZWnd.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "PtzSkinHelpers.h"
#include "solvind32/Solvind32.h"
#include "winapi/winuser.h"

namespace {

using namespace ptzskin;

struct Tooltip {
  const char* control;
  const char* text;
};
constexpr Tooltip kTooltips[] = {
    {"BTNZoom2", "焦距放大"},   {"BTNZoom1", "焦距缩小"},   {"CHKPTZ3D", "3D放大"},   {"CHKPTZAuto", "水平扫描"},
    {"CHKPTZWiper", "雨刷"},    {"CHKPTZLight", "灯光"},    {"BTNFocus1", "焦点前移"}, {"BTNFocus2", "焦点后移"},
    {"BTNAperture1", "光圈缩小"}, {"BTNAperture2", "光圈放大"}, {"RDOPreset", "预置点"},  {"RDOCruise", "巡航路径"},
    {"RDOLocus", "轨迹"},       {"SLDSpeed", "速度调节"},
};

// Signs, spaces and empty text do not count as a number. The unsigned char matters, because
// isdigit is undefined for the negative values a plain char can give for non-ASCII bytes.
bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!std::isdigit(c)) return false;
  return true;
}

// The edit's text names a combo entry (its number), or is the number itself.
int NumberOf(CSkinCtrl* edit, CSkinCtrl* combo) {
  if (!edit) return 0;
  // Entry texts come before digits: if the entry for preset 12 is named "5", typing 5 gives 12.
  // Both texts are read as UTF-8 so that they compare equal.
  const std::string text = SkinCtrl_GetText(edit, 65001);
  if (combo)
    for (int i = 0; i < SkinCombo_GetCount(combo); ++i)
      if (SkinCombo_GetItemText(combo, i, 65001) == text) return int(SkinCombo_GetItemData(combo, i));
  if (!AllDigits(text)) return 0;
  if (text.size() > 9) return 1000000000;  // far above any range
  return std::atoi(text.c_str());
}

}  // namespace

CPTZWnd::~CPTZWnd() {
  if (m_hWnd) DestroyWindow();
}

bool CPTZWnd::CreatePanel(HWND livePage) {
  m_livePage = livePage;
  RECT r{0, 0, kWidth, kHeight};
  if (!Create(livePage, "CPTZWnd", WS_POPUP | WS_VISIBLE, 0, r)) return false;
  ShowWindow(SW_HIDE);
  // The form is attached in WM_CREATE, which runs inside Create, so a missing form is already
  // known here.
  return m_form != nullptr;
}

void CPTZWnd::ShowPanel(HWND mainWnd) {
  PlacePanel(mainWnd);
  ShowWindow(SW_SHOW);
}

void CPTZWnd::PlacePanel(HWND mainWnd) {
  if (!m_hWnd || !mainWnd) return;
  RECT client{};
  ::GetClientRect(mainWnd, &client);
  // The panel sits in the bottom right corner of the main window's client area; as a popup it
  // needs that corner in screen coordinates.
  POINT corner{client.right - kWidth, client.bottom - kHeight};
  ::ClientToScreen(mainWnd, &corner);
  MoveWindow(corner.x, corner.y, kWidth, kHeight);
}

CSkinCtrl* CPTZWnd::Find(const char* name) const {
  return m_form ? SkinForm_FindControl(m_form, SKIN_FIND_CONTROL, name, true) : nullptr;
}

CSkinCtrl* CPTZWnd::FindIn(CSkinCtrl* frame, const char* name) const {
  return frame ? SkinCtrl_FindChild(frame, name) : nullptr;
}

void CPTZWnd::LookUpControls() {
  m_frame = Find("UIFPTZ");
  m_presetFrame = Find("UIFPreset");
  m_cruiseFrame = Find("UIFCruise");
  m_locusFrame = Find("UIFLocus");
  // Looked up within its frame because the name repeats: the preset, cruise and locus frames each
  // have a BTNPTZExcute. A missing frame gives null controls.
  m_presetCall = FindIn(m_presetFrame, "BTNPTZExcute");
  m_presetSet = FindIn(m_presetFrame, "BTNPTZSet");
  m_presetCombo = FindIn(m_presetFrame, "CMBPresetPoint");
  m_presetEdit = FindIn(m_presetFrame, "EDTPresetPoint");
  m_cruiseRun = FindIn(m_cruiseFrame, "BTNPTZExcute");
  m_cruiseSet = FindIn(m_cruiseFrame, "BTNPTZSet");
  m_cruiseCombo = FindIn(m_cruiseFrame, "CMBCruise");
  m_cruiseEdit = FindIn(m_cruiseFrame, "EDTCruise");
  m_locusRun = FindIn(m_locusFrame, "BTNPTZExcute");
  m_locusStart = FindIn(m_locusFrame, "BTNStartLocus");
  m_locusStop = FindIn(m_locusFrame, "BTNStopLocus");
  for (const Tooltip& t : kTooltips)
    if (CSkinCtrl* c = Find(t.control)) SkinCtrl_SetTooltip(c, t.text, 65001);
  SetText(m_locusStart, "录制");
  SetText(m_locusStop, "停止录制");
}

LRESULT CPTZWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      m_form = Skin_AttachForm("DUIPTZ", m_hWnd);
      LookUpControls();
      m_lockWnd.CreateLock(m_hWnd);
      if (CSkinCtrl* slider = Find("SLDSpeed")) {
        SkinSlider_SetRange(slider, 1, 7);
        SkinSlider_SetPos(slider, 4);
      }
      ValidatePresetEdit();
      ValidateCruiseEdit();
      ApplyPanelState(PTZ_PANEL_STATE{});
      break;
    case WM_SKIN_PRESSED: {
      auto* ctrl = reinterpret_cast<CSkinCtrl*>(wParam);
      if (!Named(ctrl, "PTZThumbTitle") && !Named(ctrl, "stTitleText")) SendMoveCommand(ctrl, 0);
      break;
    }
    case WM_SKIN_CLICKED:
      OnControlClick(reinterpret_cast<CSkinCtrl*>(wParam));
      break;
    case WM_SKIN_COMBO_SELENDOK:
      OnComboSelected(reinterpret_cast<CSkinCtrl*>(wParam));
      break;
    case WM_SKIN_SLIDER_MOVING:
    case WM_SKIN_SLIDER_MOVED:
      OnSlider(int(lParam));
      break;
    case WM_PTZ_PANEL_STATE:
      if (wParam) ApplyPanelState(*reinterpret_cast<const PTZ_PANEL_STATE*>(wParam));
      break;
    case WM_PTZ_REVERT:
      OnRevert(int(wParam));
      break;
    case WM_PTZ_CRUISE_EDIT:
      if (lParam) OpenCruiseEditor(*reinterpret_cast<const CRUISE_RESULT_INFO*>(lParam));
      break;
    case WM_PTZ_LISTS_LOADED:
      OnPtzListsLoaded(reinterpret_cast<PTZ_LISTS_RESULT*>(wParam));
      break;
    case WM_DESTROY: {
      // The lists' load ends first; a result it handed over that the panel
      // did not take yet goes with the window's messages: freed here.
      if (m_loopStarted) m_loop.Wait(false);
      m_loopStarted = false;
      MSG pending{};
      while (::PeekMessageA(&pending, m_hWnd, WM_PTZ_LISTS_LOADED, WM_PTZ_LISTS_LOADED, PM_REMOVE))
        delete reinterpret_cast<PTZ_LISTS_RESULT*>(pending.wParam);
      break;
    }
    case WM_PTZ_MOVED:
      // News about another camera leaves the panel as it is.
      if (wParam && m_state.indexCode == reinterpret_cast<const char*>(wParam)) ShowPtzStopped();
      break;
    default:
      break;
  }
  return CWndBase::HandleMessage(message, wParam, lParam);
}

void CPTZWnd::OnComboSelected(CSkinCtrl* combo) {
  // Combos other than these two have no paired edit and are ignored.
  CSkinCtrl* edit = combo == m_presetCombo ? m_presetEdit : combo == m_cruiseCombo ? m_cruiseEdit : nullptr;
  if (!edit) return;
  const int sel = SkinCombo_GetCurSel(combo);
  const std::string text = sel >= 0 ? SkinCombo_GetItemText(combo, sel, 65001) : "";
  SetText(edit, text.c_str());
  SkinCtrl_SetTooltip(edit, text.c_str(), 65001);
  // Validation reads the edit, so it has to follow the copying of the text.
  if (edit == m_presetEdit) ValidatePresetEdit();
  else ValidateCruiseEdit();
}

int CPTZWnd::GetPresetNumber() const { return NumberOf(m_presetEdit, m_presetCombo); }
int CPTZWnd::GetCruiseNumber() const { return NumberOf(m_cruiseEdit, m_cruiseCombo); }

// A typed number out of range is pulled into 1..128; anything else that is
// no number leaves nothing to call.
void CPTZWnd::ValidatePresetEdit() {
  if (!m_presetEdit) return;
  const int number = GetPresetNumber();
  // Number 0 can mean a typed "0" or text that is no number, so the text is looked at again: "0"
  // becomes 1, "500" becomes 128, and an empty edit or an unknown name disables the call button.
  if (number < 1 || number > 128) {
    const std::string text = SkinCtrl_GetText(m_presetEdit, 65001);
    if (!AllDigits(text)) {
      Enable(m_presetCall, false);
      return;
    }
    SetText(m_presetEdit, number < 1 ? "1" : "128");
  }
  Enable(m_presetCall, true);
}

void CPTZWnd::ValidateCruiseEdit() {
  const auto running = m_runningCruise.find(m_state.indexCode);
  // An entry with an empty name counts as no run.
  const bool runs = running != m_runningCruise.end() && !running->second.empty();
  if (runs) {
    SetText(m_cruiseRun, "停止");
    SetText(m_cruiseEdit, running->second.c_str());
  }
  // The edit stays locked in both cases, so a cruise is chosen through the combo; during a run the
  // combo and the set button are locked too, leaving the run button to stop it.
  Enable(m_cruiseEdit, false);
  Enable(m_cruiseCombo, !runs);
  Enable(m_cruiseSet, !runs);
  Enable(m_cruiseRun, true);
}
