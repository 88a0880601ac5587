// What the panel's controls do: the state it applies, the clicks and the
// commands they send.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "common/StringConv.h"
#include "core/JEXLOMgr.h"
#include "core/TaskInfoMgr.h"
#include "dialogs/MyMessageBox.h"
#include "live/CPTZWnd.h"
#include "live/CCruiseSetWnd.h"
#include "live/CPresetWnd.h"
#include "live/LiveMessages.h"
#include "PtzSkinHelpers.h"
#include "solvind32/Solvind32.h"

namespace {

using namespace ptzskin;

constexpr const char* kPtzPrivilege = "quelt_010200";

// Ties a button's control name to the command number it sends. SendMoveCommand takes the first
// entry that matches, and a control missing here sends no movement. In the zoom, focus and
// aperture pairs the name ending in 2 has the lower code: BTNFocus2 is 13, BTNFocus1 is 14.
struct MoveCode {
  const char* control;
  int code;
};
constexpr MoveCode kMoveCodes[] = {
    {"BTNPZTUp", 21},     {"BTNPZTDown", 22},    {"BTNPZTLeft", 23},     {"BTNPZTRight", 24},
    {"BTNPTZUpLeft", 25}, {"BTNPTZUpRight", 26}, {"BTNPTZDownLeft", 27}, {"BTNPTZDownRight", 28},
    {"BTNZoom2", 11},     {"BTNZoom1", 12},      {"BTNFocus1", 14},      {"BTNFocus2", 13},
    {"BTNAperture2", 15}, {"BTNAperture1", 16},
};

void Notice(const std::string& utf8) { CMyMessageBox::Show(Utf8ToAnsi(utf8), 0, nullptr); }

}  // namespace

// Shows a camera's state on the controls. The stopped branch returns before the state is stored,
// so m_state keeps describing the last camera that played and just the visible controls are reset.
void CPTZWnd::ApplyPanelState(const PTZ_PANEL_STATE& state) {
  if (!m_frame) return;
  if (!state.playing) {
    SetText(m_cruiseEdit, "");
    SetText(m_cruiseRun, "调用");
    Show(m_locusStart, true);
    Show(m_locusStop, false);
    SkinCtrl_Enable(m_frame, false);
    return;
  }
  SkinCtrl_Enable(m_frame, true);
  if (&state != &m_state) m_state = state;
  // The service endpoint has to be read before the reload, because ReloadPtzLists hands address,
  // port and scheme to its task.
  ReadVmsServer();
  if (m_state.reload) ReloadPtzLists();
  const std::string& code = m_state.indexCode;
  // try_emplace leaves an existing entry alone, so a camera shown again finds the cruise or track
  // state it had before. An empty cruise text means none is running; the locus value is 0 for
  // idle, 1 for recording and 2 for playing.
  m_runningCruise.try_emplace(code);
  m_locus.try_emplace(code, 0);
  if (!code.empty()) {
    const bool cascade = m_state.cascadeLevel > 0;
    if (cascade) ClickRadio(Find("RDOPreset"));
    Enable(Find("RDOCruise"), !cascade);
    Enable(Find("RDOLocus"), !cascade);
    if (!cascade) {
      for (const char* name : {"CHKPTZWiper", "CHKPTZLight", "CHKPTZAuto"}) Enable(Find(name), true);
      Enable(m_presetSet, true);
    }
  }
  Check(Find("CHKPTZ3D"), m_state.zoom3D);
  Check(Find("CHKPTZLock"), m_state.lock);
  SetLockLabel();
  Check(Find("CHKPTZAuto"), m_state.autoScan);
  Check(Find("CHKPTZLight"), m_state.light);
  Check(Find("CHKPTZWiper"), m_state.wiper);
  const std::string& running = m_runningCruise[code];
  SetText(m_cruiseRun, running.empty() ? "调用" : "停止");
  if (!running.empty()) SetText(m_cruiseEdit, running.c_str());
  Enable(m_cruiseCombo, running.empty());
  Enable(m_cruiseSet, running.empty());
  Enable(m_cruiseRun, true);
  // Value 0 shows an enabled start button, 1 replaces it with the stop button and blocks playback,
  // and 2 leaves start visible but disabled while the run button offers to stop.
  const int locus = m_locus[code];
  Show(m_locusStart, locus != 1);
  Enable(m_locusStart, locus == 0);
  Show(m_locusStop, locus == 1);
  Enable(m_locusStop, locus == 1);
  SetText(m_locusRun, locus == 2 ? "停止" : "调用");
  Enable(m_locusRun, locus != 1);
  ValidateCruiseEdit();
  ValidatePresetEdit();
}

void CPTZWnd::ReadVmsServer() {
  app_server_s server{};
  if (CJEXLOMgr::GetInstance()->GetAppServerByType("vms", &server) == 0) return;
  m_vmsAddress = server.ip;
  // An HTTPS port of -1 (or none at all) means the service speaks plain HTTP.
  const bool plain = std::strcmp(server.https, "-1") == 0 || server.https[0] == '\0';
  // For example, https "-1" with httpPort "80" gives port 80 and m_vmsHttps 0, while https "443"
  // gives port 443 and m_vmsHttps 1.
  m_vmsHttps = plain ? 0 : 1;
  m_vmsPort = std::atoi(plain ? server.httpPort : server.https);
}

void CPTZWnd::SetLockLabel() { SetText(Find("CHKPTZLock"), m_state.lock ? "解锁" : "锁定云镜"); }

// Redraws the controls from m_state after a click. Reload is cleared so that a click does not
// fetch the name lists again, and playing is set so that ApplyPanelState takes its full path
// instead of the stopped one.
void CPTZWnd::Reapply() {
  PTZ_PANEL_STATE again = m_state;
  again.reload = 0;
  again.playing = 1;
  m_state = again;
  ApplyPanelState(m_state);
}

// Fills the command record and hands it to the live page. A negative speed means the slider's
// position is used, or 4 if there is no slider. The record is on the stack, so it must go out with
// SendMessage, which returns after the page has handled it.
void CPTZWnd::SendPtz(int command, int action, int param, int speed, int lockSeconds) {
  PTZ_CMD_INFO info;
  info.command = command;
  info.action = action;
  info.param = param;
  CSkinCtrl* slider = Find("SLDSpeed");
  info.speed = speed >= 0 ? speed : (slider ? SkinSlider_GetPos(slider) : 4);
  info.value16 = lockSeconds;
  std::snprintf(info.cameraName, sizeof info.cameraName, "%s", m_state.cameraName.c_str());
  if (m_livePage) ::SendMessageA(m_livePage, WM_PTZ_COMMAND, WPARAM(&info), LPARAM(m_state.cellIndex));
}

void CPTZWnd::PostCellFlag(int code, LPARAM value) {
  if (m_state.cellWnd) ::PostMessageA(m_state.cellWnd, WM_CELL_PTZ_FLAG, WPARAM(code), value);
}

// Requires both the right recorded in the state and a current lookup. ClickLocusRecord asks this
// way, while the other command clicks go by m_state.privilege alone.
bool CPTZWnd::FreshPrivilege() const {
  return m_state.privilege && CTaskInfoMgr::GetInstance()->CheckPrivilege(m_state.indexCode, kPtzPrivilege);
}

// A refusal names the camera, sends nothing and puts the controls back.
bool CPTZWnd::Refused(bool allowed) {
  if (allowed) return false;
  char text[256];
  std::snprintf(text, sizeof text, "没有监控点(%s)的云台控制权限", m_state.indexCode.c_str());
  Notice(text);
  Reapply();
  return true;
}

// Action 0 starts a movement and 1 ends it; OnControlClick passes 1, since a finished click is the
// button's release. A control not in the table falls out of the loop with nothing sent.
void CPTZWnd::SendMoveCommand(CSkinCtrl* ctrl, int action) {
  for (const MoveCode& m : kMoveCodes) {
    if (!Named(ctrl, m.control)) continue;
    // The press alone tells of a missing right: its release is the same
    // gesture and must not raise a second box.
    if (!m_state.privilege) {
      if (action == 0) Refused(false);
      return;
    }
    // Manual movement takes over from a running cruise, track playback or auto scan, so their
    // records and controls are reset before the command goes out.
    ShowPtzStopped();
    SendPtz(m.code, action);
    return;
  }
}

// Changes the record and the controls but sends no command; ClickCruiseRun sends its own 38 first
// when the user stops a path.
void CPTZWnd::ShowCruiseStopped() {
  m_runningCruise[m_state.indexCode].clear();
  SetText(m_cruiseRun, "调用");
  Enable(m_cruiseRun, true);
  Enable(m_cruiseCombo, true);
  Enable(m_cruiseSet, true);
}

void CPTZWnd::ShowLocusStopped() {
  // States other than playback are left alone, so moving the camera while a track is being
  // recorded keeps the recording state.
  if (m_locus[m_state.indexCode] != 2) return;
  m_locus[m_state.indexCode] = 0;
  m_state.locusPlaying = 0;
  SetText(m_locusRun, "调用");
  Enable(m_locusRun, true);
  Show(m_locusStart, true);
  Enable(m_locusStart, true);
}

void CPTZWnd::TurnAutoScanOff() {
  if (!m_state.autoScan) return;
  m_state.autoScan = 0;
  Check(Find("CHKPTZAuto"), false);
  PostCellFlag(4);
}

void CPTZWnd::ShowPtzStopped() {
  ShowCruiseStopped();
  ShowLocusStopped();
  TurnAutoScanOff();
}

// Routes a click to the first handler that claims it. Handlers return true for their own control
// even when they refuse or warn, which keeps later ones from seeing it. Title, close, editor and
// lock-time clicks return without a Reapply; the others end with one, which brings the check boxes
// back in line with m_state.
void CPTZWnd::OnControlClick(CSkinCtrl* ctrl) {
  if (!ctrl || Named(ctrl, "PTZThumbTitle") || Named(ctrl, "stTitleText")) return;
  if (Named(ctrl, "BtnClose")) {
    ShowWindow(SW_HIDE);
    return;
  }
  if (ctrl == m_presetSet) {
    OpenPresetEditor();
    return;
  }
  if (ctrl == m_cruiseSet) {
    AskCruisePoints();
    return;
  }
  if (Named(ctrl, "BTNOpenLockTime")) {
    RECT r{};
    SkinCtrl_GetRect(ctrl, &r);
    POINT corner{r.left, r.top};
    ClientToScreen(corner);
    m_lockWnd.PlaceAt(corner.x, corner.y);
    return;
  }
  // Toggles the four diagonal arrows, then runs on past the handlers, none of which claims this
  // button, to the final Reapply.
  if (Named(ctrl, "BTNPTZCenter"))
    for (const char* name : {"BTNPTZUpLeft", "BTNPTZUpRight", "BTNPTZDownLeft", "BTNPTZDownRight"})
      if (CSkinCtrl* c = Find(name)) SkinCtrl_Show(c, !SkinCtrl_IsVisible(c));
  if (ClickRadio(ctrl) || ClickLocusRecord(ctrl) || ClickLock(ctrl) || ClickPresetCall(ctrl) || ClickCruiseRun(ctrl)) {
    Reapply();
    return;
  }
  SendMoveCommand(ctrl, 1);
  if (ClickSwitch(ctrl)) {
    Reapply();
    return;
  }
  if (ctrl == m_locusRun && !Refused(m_state.privilege)) ClickLocusRun();
  Reapply();
}

bool CPTZWnd::ClickRadio(CSkinCtrl* ctrl) {
  const bool preset = Named(ctrl, "RDOPreset"), cruise = Named(ctrl, "RDOCruise"), locus = Named(ctrl, "RDOLocus");
  if (!preset && !cruise && !locus) return false;
  Check(ctrl, true);
  Show(m_presetFrame, preset);
  Show(m_cruiseFrame, cruise);
  Show(m_locusFrame, locus);
  if (cruise) Enable(m_cruiseSet, true);
  return true;
}

bool CPTZWnd::ClickLocusRecord(CSkinCtrl* ctrl) {
  const bool start = ctrl == m_locusStart;
  if (!start && ctrl != m_locusStop) return false;
  if (Refused(FreshPrivilege())) return true;
  SendPtz(start ? 34 : 35, 0, 0);
  m_state.locusRecording = start ? 1 : 0;
  // m_state describes the camera now shown, while m_locus is keyed by camera and keeps the value
  // when the panel switches to another one.
  m_locus[m_state.indexCode] = start ? 1 : 0;
  Enable(m_locusRun, !start);
  PostCellFlag(start ? 5 : 6);
  return true;
}

bool CPTZWnd::ClickLock(CSkinCtrl* ctrl) {
  if (!Named(ctrl, "CHKPTZLock")) return false;
  if (Refused(m_state.privilege)) return true;
  if (m_state.cascadeLevel > 0) {
    Notice("级联不支持云台锁定/解锁");
    return true;
  }
  if (!m_state.lock) {
    // The lock time goes out in seconds, so 5 minutes become 300. The speed of -2 is negative,
    // which makes SendPtz fill in the slider's position.
    SendPtz(200, 0, -1, -2, m_lockWnd.GetLockMinutes() * 60);
    m_state.lock = 1;
    PostCellFlag(1);
  } else {
    SendPtz(201, 0);
    m_state.lock = 0;
    PostCellFlag(2);
  }
  return true;
}

bool CPTZWnd::ClickPresetCall(CSkinCtrl* ctrl) {
  if (!ctrl || ctrl != m_presetCall) return false;
  if (Refused(m_state.privilege)) return true;
  const int number = GetPresetNumber();
  if (number < 1 || number > 128) {
    Notice("调用预置点失败!预置点不存在.");
    return true;
  }
  ShowPtzStopped();
  SendPtz(39, 0, number);
  return true;
}

// One button starts and stops a path, decided by whether this camera's stored text is empty. The
// number is checked first in both cases, so stopping also needs one from 1 to 16.
bool CPTZWnd::ClickCruiseRun(CSkinCtrl* ctrl) {
  if (!ctrl || ctrl != m_cruiseRun) return false;
  if (Refused(m_state.privilege)) return true;
  const int number = GetCruiseNumber();
  if (number < 1 || number > 16) {
    Notice("请输入正确的巡航路径名称或编号");
    return true;
  }
  auto entry = m_runningCruise.find(m_state.indexCode);
  if (entry == m_runningCruise.end()) return true;
  if (!entry->second.empty()) {
    SendPtz(38, 0, number);
    ShowCruiseStopped();
    return true;
  }
  SendPtz(37, 0, number);
  Enable(m_cruiseCombo, false);
  Enable(m_cruiseSet, false);
  entry->second = m_cruiseEdit ? SkinCtrl_GetText(m_cruiseEdit, 65001) : std::to_string(number);
  // ShowPtzStopped is not used here because it would clear the running entry just stored.
  ShowLocusStopped();
  TurnAutoScanOff();
  return true;
}

// The check boxes: 3D zoom, wiper, light and auto scan.
bool CPTZWnd::ClickSwitch(CSkinCtrl* ctrl) {
  if (Named(ctrl, "CHKPTZ3D")) {
    // Posts 8 to turn 3D zoom on or 9 to turn it off. The last argument, 1, marks the panel as the
    // source, and CPlayChildWnd::OnLiveCode then skips its selection notice to the grid. Without a
    // cell the click is consumed with no effect.
    if (!m_state.cellWnd || Refused(m_state.privilege)) return true;
    ::PostMessageA(m_state.cellWnd, WM_LIVE_BAR_COMMAND, m_state.zoom3D ? 9 : 8, 1);
    m_state.zoom3D = m_state.zoom3D ? 0 : 1;
    return true;
  }
  if (Named(ctrl, "CHKPTZWiper")) {
    if (Refused(m_state.privilege)) return true;
    if (m_state.cascadeLevel > 0) {
      Notice("级联状态下不支持雨刷功能");
      m_state.wiper = 0;
      return true;
    }
    // Switching on sends 3 with action 0, switching off sends -3 with action 1. Command and flag
    // are both chosen from the old value, so the flip has to come last.
    SendPtz(m_state.wiper ? -3 : 3, m_state.wiper ? 1 : 0);
    PostCellFlag(m_state.wiper ? 10 : 9);
    m_state.wiper = m_state.wiper ? 0 : 1;
    return true;
  }
  if (Named(ctrl, "CHKPTZLight")) {
    if (Refused(m_state.privilege)) return true;
    SendPtz(m_state.light ? -2 : 2, m_state.light ? 1 : 0);
    PostCellFlag(m_state.light ? 12 : 11);
    m_state.light = m_state.light ? 0 : 1;
    return true;
  }
  if (Named(ctrl, "CHKPTZAuto")) {
    if (!Refused(m_state.privilege)) ClickAutoScan();
    return true;
  }
  return false;
}

void CPTZWnd::ClickAutoScan() {
  if (m_locus[m_state.indexCode] == 1) {
    Notice("正在录制轨迹，请先停止录制");
    return;
  }
  ShowCruiseStopped();
  ShowLocusStopped();
  SendPtz(m_state.autoScan ? -29 : 29, m_state.autoScan ? 1 : 0);
  PostCellFlag(m_state.autoScan ? 4 : 3);
  m_state.autoScan = m_state.autoScan ? 0 : 1;
}

void CPTZWnd::ClickLocusRun() {
  // The reference stays in use across the two calls below, neither of which touches m_locus. A
  // value of 1, recording, matches no branch, so no playback starts during a recording.
  int& locus = m_locus[m_state.indexCode];
  if (locus == 0) {
    ShowCruiseStopped();
    TurnAutoScanOff();
    SendPtz(36, 0, 0);
    m_state.locusPlaying = 1;
    locus = 2;
    PostCellFlag(7);
  } else if (locus == 2) {
    SendPtz(-21, 1, 0, 0);
    m_state.locusPlaying = 0;
    locus = 0;
    PostCellFlag(8);
  }
}

// The editors ask the store for the right afresh; a refusal names the camera.
bool CPTZWnd::EditorAllowed() {
  // Unlike Refused, this path does not call Reapply, and it ignores the right cached in m_state.
  if (CTaskInfoMgr::GetInstance()->CheckPrivilege(m_state.indexCode, kPtzPrivilege)) return true;
  char text[256];
  std::snprintf(text, sizeof text, "没有监控点(%s)的云台控制权限", m_state.indexCode.c_str());
  Notice(text);
  return false;
}

void CPTZWnd::OpenPresetEditor() {
  if (!m_presetEdit || SkinCtrl_GetText(m_presetEdit).empty()) return;
  if (!EditorAllowed()) return;
  PRESET_EDIT_INFO info;
  info.presetNumber = GetPresetNumber();
  info.presets = m_presets;
  info.indexCode = m_state.indexCode;
  info.cameraName = m_state.cameraName;
  info.serverAddress = m_vmsAddress;
  info.serverPort = m_vmsPort;
  info.https = m_vmsHttps != 0;
  info.cellIndex = m_state.cellIndex;
  CSkinCtrl* slider = Find("SLDSpeed");
  info.speed = slider ? SkinSlider_GetPos(slider) : 4;
  info.livePage = m_livePage;
  CPresetWnd editor(std::move(info));
  if (editor.Run() == 1) ReloadPtzLists();
}

// First half of opening the cruise editor: it sends the query for the path's points, and
// OpenCruiseEditor runs later with the answer. A path that is running has to be stopped before its
// points can be edited.
void CPTZWnd::AskCruisePoints() {
  const int number = GetCruiseNumber();
  if (number < 1) {
    Notice("请输入正确的巡航路径名称或编号");
    return;
  }
  const auto running = m_runningCruise.find(m_state.indexCode);
  if (running != m_runningCruise.end() && !running->second.empty()) {
    Notice("巡航路径正在调用，请先停止!");
    return;
  }
  CRUISE_QUERY_PARAM query;
  query.windowKey = -1;
  query.routeNumber = number;
  std::snprintf(query.indexCode, sizeof query.indexCode, "%s", m_state.indexCode.c_str());
  if (m_livePage) ::SendMessageA(m_livePage, WM_PTZ_CRUISE_QUERY, WPARAM(&query), LPARAM(m_state.cellIndex));
}

// The worker's points of the path asked for: the editor opens with them.
void CPTZWnd::OpenCruiseEditor(const CRUISE_RESULT_INFO& answer) {
  if (!m_cruiseEdit || SkinCtrl_GetText(m_cruiseEdit).empty()) return;
  if (!EditorAllowed()) return;
  CRUISE_EDIT_INFO info;
  info.cruiseNumber = GetCruiseNumber();
  info.cellIndex = m_state.cellIndex;
  info.cruises = m_cruises;
  info.presets = m_presets;
  info.indexCode = m_state.indexCode;
  info.cameraName = m_state.cameraName;
  info.serverAddress = m_vmsAddress;
  info.serverPort = m_vmsPort;
  info.https = m_vmsHttps != 0;
  // Limits the count to 0 through CRUISE_POINT_MAX before the copy, so a count of -1 copies
  // nothing and an oversized one stops at the maximum.
  const int count = answer.pointCount < 0 ? 0 : answer.pointCount > CRUISE_POINT_MAX ? CRUISE_POINT_MAX : answer.pointCount;
  info.points.assign(answer.points, answer.points + count);
  info.livePage = m_livePage;
  CCruiseSetWnd editor(std::move(info));
  if (editor.Run() == 1) ReloadPtzLists();
}

// Takes back state that the click handlers set as soon as they sent a command: 34 and 36 return
// the track to idle, 37 clears the running path, and 38 marks it as running again with the edit's
// text. Other commands get a Reapply alone.
void CPTZWnd::OnRevert(int command) {
  const std::string& code = m_state.indexCode;
  if (command == 34) {
    m_state.locusRecording = 0;
    m_locus[code] = 0;
    PostCellFlag(6);
  } else if (command == 36) {
    m_state.locusPlaying = 0;
    m_locus[code] = 0;
    PostCellFlag(8);
  } else if (command == 37) {
    ShowCruiseStopped();
  } else if (command == 38) {
    m_runningCruise[code] = m_cruiseEdit ? SkinCtrl_GetText(m_cruiseEdit, 65001) : "";
  }
  Reapply();
}

void CPTZWnd::OnSlider(int position) {
  CSkinCtrl* slider = Find("SLDSpeed");
  if (!slider) return;
  SkinSlider_SetPos(slider, position);
  // The fill follows the position read back from the control. Each step above 1 adds 60 / 6 = 10
  // pixels, so position 4 fills 30; position 1 fills none and 7 fills the full 61.
  const int p = SkinSlider_GetPos(slider);
  const int minimum = 1, maximum = 7;
  const int filled = p <= minimum ? 0 : p >= maximum ? 61 : 60 / (maximum - minimum) * (p - 1);
  if (CSkinCtrl* sel = Find("UIFSliderSel")) {
    RECT r{};
    SkinCtrl_GetRect(sel, &r);
    SkinCtrl_SetRect(sel, r.left, r.top, r.left + filled, r.bottom);
    SkinCtrl_Refresh(sel);
  }
  if (CSkinCtrl* unsel = Find("UIFSliderUnSel")) SkinCtrl_Refresh(unsel);
  PostCellFlag(13, p);
}
