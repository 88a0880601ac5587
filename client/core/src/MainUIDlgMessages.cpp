// The main dialog as the message hub: worker, debug tool, second launch,
// host control and skin messages.
#include <json/json.h>

#include <cstring>

#include "LaunchLog.h"
#include "codepage/codepage.h"
#include "common/StringConv.h"
#include "core/ClientConfigMgr.h"
#include "core/DebugMsgInfo.h"
#include "core/IMainUIApp.h"
#include "core/LaunchPlatformData.h"
#include "core/MainUIDlg.h"
#include "core/MainUIMessages.h"
#include "core/PlatLogMgr.h"
#include "core/SystemHelpers.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "protocol/WorkResultInfo.h"
#include "protocol/WorkResultMsg.h"
#include "solvind32/Solvind32.h"
#include "winapi/process.h"

namespace {

// Receives the dialog's window messages and turns them into calls on the pages, the worker manager
// and the host window. OnCopyData and several worker and debug tool handlers check who sent a
// message before acting on it. OnReInitMainUI starts the workers and posts the first command line,
// which OnProcCmdLine runs; later ones come in through OnCopyData. OnSwitchPage keeps m_nCurPage,
// which decides where hot keys go, and two timers watch the expand button and the host window.
constexpr char kWhere[] = "CMainUIDlg";

// A fixed-width text field, read no further than its width.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  // A field filled to its last byte has no terminator: a char[4] holding abcd yields four
  // characters and no read beyond them.
  return std::string(field, strnlen(field, N));
}

// A window that exists and whose process belongs to this user.
bool IsOwnUsersWindow(HWND wnd) {
  if (wnd == 0 || !::IsWindow(wnd)) return false;
  DWORD pid = 0;
  GetWindowThreadProcessId(wnd, &pid);
  // An empty image name means the process could not be looked up, and the window is then refused.
  return !GetProcessImageName(pid).empty();
}

}  // namespace

std::string CMainUIDlg::MakeSnapFileJson(const SNAP_FILE_INFO& file) {
  std::string path = FieldText(file.folder) + FieldText(file.fileName);
  ReplaceAll(path, "\\", "/");
  ReplaceAll(path, "//", "/");
  Json::Value root;
  root["bIsRecord"] = std::to_string(file.clipFlag);
  root["AssoCamera"] = AnsiToUtf8(FieldText(file.camera));
  root["PargossTag"] = AnsiToUtf8(FieldText(file.gatewayTag));
  root["FilePath"] = AnsiToUtf8(path);
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  return Json::writeString(writer, root);
}

bool CMainUIDlg::IsFromOwnImage(DWORD senderPid) const {
  const std::string own = GetProcessImageName(GetCurrentProcessId());
  // The check for an empty own name is needed because two failed lookups would otherwise compare
  // as equal. Case is ignored, as Windows paths do not depend on it.
  return !own.empty() && strcasecmp(GetProcessImageName(senderPid).c_str(), own.c_str()) == 0;
}

// Ties the message to the tool from both sides: the window must belong to the sending process and
// carry the exact caption. Either test alone would accept another window of the sender or another
// program's window with that caption.
bool CMainUIDlg::IsFromDebugTool(HWND toolWnd, DWORD senderPid) const {
  if (senderPid == 0 || GetProcessImageName(senderPid).empty()) return false;
  // A message from the tool's closing window names no window: the sender's
  // process must then own a window with the tool's caption.
  HWND wnd = toolWnd != 0 ? toolWnd : ::FindWindowA(nullptr, DEBUG_TOOL_CAPTION);
  if (wnd == 0 || !::IsWindow(wnd)) return false;
  DWORD owner = 0;
  GetWindowThreadProcessId(wnd, &owner);
  char caption[64] = {};
  ::GetWindowTextA(wnd, caption, sizeof caption);
  return owner == senderPid && std::strcmp(caption, DEBUG_TOOL_CAPTION) == 0;
}

// The request names the host window: only a window of this user gets the
// client's notices.
void CMainUIDlg::SendToHost(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND host = GetLaunchPlatformData().hostWindow;
  if (IsOwnUsersWindow(host)) ::SendMessageA(host, message, wParam, lParam);
}

// For plain numbers only. A notice that points to local data, such as the WM_COPYDATA in
// OnSnapFile, must use SendToHost, which waits until the host has read it.
void CMainUIDlg::PostToHost(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND host = GetLaunchPlatformData().hostWindow;
  if (IsOwnUsersWindow(host)) ::PostMessageA(host, message, wParam, lParam);
}

LRESULT CMainUIDlg::OnCopyData(WPARAM, LPARAM lParam) {
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  if (data == nullptr) return 0;
  const DWORD sender = GetMessageSenderProcessId();
  switch (data->dwData) {
    case COPYDATA_CMDLINE: {
      if (!IsFromOwnImage(sender)) {
        LAUNCH_LOG(5, kWhere, "Cmdline from process %u refused", static_cast<unsigned>(sender));
        return 0;
      }
      const char* text = static_cast<const char*>(data->lpData);
      // The length stops at cbData because the block need not end in a terminator. The 0 marks a
      // later request, so PreparePages keeps the layout if no window count is given.
      ProcCmdLine(std::string(text, strnlen(text, data->cbData)), 0);
      return 1;
    }
    case PLAY_COPYDATA_SNAPFILE: {
      if (!CWorkProcessMgr::GetInstance()->FromOwnWorker("Snapshot file record")) return 0;
      // The size must match exactly, or the copy below could read past a shorter block. The
      // handler works on a local copy, as the sender's buffer is valid only during this message.
      if (data->cbData != sizeof(SNAP_FILE_INFO)) return 0;
      SNAP_FILE_INFO file;
      std::memcpy(&file, data->lpData, sizeof file);
      OnSnapFile(file);
      return 1;
    }
    case COPYDATA_IMPACT: {
      if (!CWorkProcessMgr::GetInstance()->FromOwnWorker("Map link record")) return 0;
      if (data->cbData != sizeof(IMPACT_RESULT_INFO)) return 0;
      IMPACT_RESULT_INFO impact;
      std::memcpy(&impact, data->lpData, sizeof impact);
      OnImpact(impact);
      return 1;
    }
    case PLAY_COPYDATA_TALK: {
      if (!CWorkProcessMgr::GetInstance()->FromOwnWorker("Talk record")) return 0;
      if (data->cbData != sizeof(TALK_RESULT_INFO)) return 0;
      TALK_RESULT_INFO talk;
      std::memcpy(&talk, data->lpData, sizeof talk);
      OnTalkResult(talk);
      return 1;
    }
    default:
      return 0;
  }
}

void CMainUIDlg::OnSnapFile(const SNAP_FILE_INFO& file) {
  if (GetEmbeddedMode() != 0) {
    const std::string json = MakeSnapFileJson(file);
    // The size counts the terminator, so the host receives a complete C string. The block points
    // into json, which lives until SendToHost returns.
    COPYDATASTRUCT notice{PLAY_COPYDATA_SNAPFILE, static_cast<DWORD>(json.size() + 1),
                          const_cast<char*>(json.c_str())};
    SendToHost(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&notice));
  }
  m_pages.picList->Fun_AddSnapInfo(file);
  if (m_pForm != nullptr) {
    if (CSkinCtrl* pic = SkinForm_FindControl(m_pForm, SKIN_FIND_CONTROL, "RBtnPicInfo", true)) {
      SkinRadio_SetCheck(pic, 1);
    }
  }
  ShowInfoList(true);
}

void CMainUIDlg::OnTalkResult(const TALK_RESULT_INFO& talk) {
  const int r = talk.result;
  if (r != 0) {
    // Window keys are offset by 200 from cell numbers: key 203 resets the talk state of cell 3.
    m_pages.live->SetCellTalkState(talk.windowKey - 200, 0, 0);
    if (talk.message[0] != '\0') m_pages.messageBox(m_hWnd, FieldText(talk.message), 0);
  }
  const LAUNCH_PLATFORM_DATA launch = GetLaunchPlatformData();
  PLAT_LOG_INFO log;
  log.strIndexCode = FieldText(talk.camera);
  log.strWsIp = FieldText(launch.wsAddress);
  log.nWsPort = launch.wsPort;
  log.strUser = FieldText(launch.platformUser);
  log.strBusiness = "quelt_010100";
  log.nOperateResult = r != 0 ? 1 : 0;
  // Results of 0 and above come with their own log texts, negative ones get fixed wording. Result
  // 5 is therefore logged as failed with the record's texts, and -1 as failed with the texts set
  // here.
  if (r >= 0) {
    log.strOperatorObjectType = FieldText(talk.text1160);
    log.strAct = FieldText(talk.text1320);
    log.strContent = FieldText(talk.text1352);
    log.bObjectGiven = true;
    log.strOperatorObjectValues = FieldText(talk.text2376);
  } else {
    log.strOperatorObjectType = Utf8ToAnsi("监控点");
    log.strAct = Utf8ToAnsi("语音对讲");
    log.strContent = Utf8ToAnsi("语音对讲失败");
  }
  CPlatLogMgr::GetInstance()->PostPlatLog(log);
}

// Shows one list and hides the other, so the two are never both switched on here; a window that
// does not exist yet is skipped.
void CMainUIDlg::ShowInfoList(bool pictures) {
  if (m_hPicListWnd != 0) ::ShowWindow(m_hPicListWnd, pictures ? SW_SHOW : SW_HIDE);
  if (m_hCameraListWnd != 0) ::ShowWindow(m_hCameraListWnd, pictures ? SW_HIDE : SW_SHOW);
}

LRESULT CMainUIDlg::OnProcessIPCWnd(WPARAM wParam, LPARAM lParam) {
  CWorkProcessMgr* mgr = CWorkProcessMgr::GetInstance();
  if (!mgr->FromOwnWorker("IPC window", static_cast<HWND>(lParam))) return 0;
  return mgr->OnProcessIPCWnd(static_cast<int>(wParam), static_cast<HWND>(lParam));
}

LRESULT CMainUIDlg::OnProcessHeartBeat(WPARAM wParam, LPARAM lParam) {
  CWorkProcessMgr* mgr = CWorkProcessMgr::GetInstance();
  if (mgr->FromOwnWorker("Heartbeat", static_cast<int>(lParam))) {
    mgr->OnHeartBeat(static_cast<int>(wParam), static_cast<int>(lParam));
  }
  return 0;
}

LRESULT CMainUIDlg::OnVellicorDeadLock(WPARAM wParam, LPARAM) {
  if (!CWorkProcessMgr::GetInstance()->FromOwnWorker("Deadlock report")) return 0;
  LAUNCH_LOG(5, "CMainUIDlg::OnVellicorDeadLock", "Proc Vellicor Deadlock");
  CWorkProcessMgr::GetInstance()->RestartProcess(static_cast<int>(wParam));
  return 0;
}

LRESULT CMainUIDlg::OnWorkerEnded(WPARAM wParam, LPARAM lParam) {
  LAUNCH_LOG(3, "CMainUIDlg::OnWorkerEnded", "Process %d (%d) ended", static_cast<int>(wParam),
             static_cast<int>(lParam));
  // Both pages are told, since the message names the worker and not the page that used it. A page
  // may still be null here.
  for (IPlayPage* page : std::initializer_list<IPlayPage*>{m_pages.live, m_pages.playback}) {
    if (page != nullptr) page->OnWorkerEnded(static_cast<int>(wParam));
  }
  return 0;
}

LRESULT CMainUIDlg::OnShowMainUI(WPARAM, LPARAM) {
  if (GetEmbeddedMode() != 0) {
    ShowWindow(SW_HIDE);
    ::ShowWindow(m_pages.live->GetPageWnd(), SW_HIDE);
    ::ShowWindow(m_pages.playback->GetPageWnd(), SW_HIDE);
    return 0;
  }
  // A minimised window has to be restored first, because bringing it to the foreground does not
  // open it.
  if (::IsIconic(m_hWnd)) ShowWindow(SW_RESTORE);
  ::SetForegroundWindow(m_hWnd);
  LAUNCH_LOG(3, "CMainUIDlg::OnShowMainUI", "Show MainUiDlg Top");
  return 0;
}

LRESULT CMainUIDlg::OnShowConfig(WPARAM wParam, LPARAM) {
  switch (wParam) {
    case 100:
      if (m_pages.showConfig) m_pages.showConfig();
      break;
    case 200:
      OnCancel();
      break;
    case 300:
      if (m_pages.showAbout) m_pages.showAbout(m_hWnd);
      break;
    default:
      break;
  }
  return 0;
}

LRESULT CMainUIDlg::OnToolCapture(WPARAM, LPARAM lParam) {
  // This message names no window, so 0 makes the check look for the tool by its caption.
  if (!IsFromDebugTool(0, GetMessageSenderProcessId())) return 0;
  const int32_t flag = static_cast<int32_t>(lParam);
  CWorkProcessMgr::GetInstance()->SendCmd(PLAY_PROCESS_KEY, WORK_CMD_CAPTURE, &flag, sizeof flag);
  return 0;
}

LRESULT CMainUIDlg::OnProcessDebug(WPARAM wParam, LPARAM) {
  // Only the low 32 bits count, read as signed, and values of 0 or less name no window. 0xFFFFFFFF
  // becomes -1, so tool is 0: the worker is sent window 0 and the method ends without a greeting.
  const auto signedWnd = static_cast<int32_t>(static_cast<uint32_t>(wParam));
  const HWND tool = signedWnd > 0 ? static_cast<HWND>(wParam) : 0;
  if (!IsFromDebugTool(tool, GetMessageSenderProcessId())) return 0;
  LAUNCH_LOG(3, "CMainUIDlg::OnProcessDebug", "DebugMode %d", signedWnd);
  const uint32_t window = tool;
  CWorkProcessMgr::GetInstance()->SendCmd(PLAY_PROCESS_KEY, WORK_CMD_DEBUG_MODE, &window, sizeof window);
  if (tool == 0) return 0;
  DEBUG_MSG_INFO greeting;
  greeting.code = 1;
  codepage::CopyField(greeting.text, Utf8ToAnsi("开始调试成功,已连接到播放器"));
  IMainUIApp* app = GetMainUIApp();
  codepage::CopyField(greeting.detail, app != nullptr ? app->GetAppFolder() : std::string());
  // Points to the greeting on the stack, which is why it is sent and not posted.
  COPYDATASTRUCT data{0, sizeof greeting, &greeting};
  ::SendMessageA(tool, WM_COPYDATA, 1, reinterpret_cast<LPARAM>(&data));
  return 0;
}

LRESULT CMainUIDlg::OnSwitchPage(WPARAM wParam, LPARAM) {
  if (m_pWndArea == nullptr) return 0;
  CSkinCtrl* radio = nullptr;
  if (wParam == 1) {
    m_pages.live->ShowPTZPanel(0);
    m_pages.cameraList->OnPageChange(1);
    ::ShowWindow(m_pages.live->GetPageWnd(), SW_HIDE);
    ::ShowWindow(m_pages.playback->GetPageWnd(), SW_SHOW);
    // DoPtzCmd and PreTranslateMessage read this number, so it has to change together with the
    // visible page.
    m_nCurPage = 1;
    radio = SkinForm_FindControl(m_pForm, SKIN_FIND_CONTROL, "RadioPlayBack", true);
  } else if (wParam == 0) {
    m_pages.cameraList->OnPageChange(0);
    ::ShowWindow(m_pages.playback->GetPageWnd(), SW_HIDE);
    ::ShowWindow(m_pages.live->GetPageWnd(), SW_SHOW);
    m_nCurPage = 0;
    radio = SkinForm_FindControl(m_pForm, SKIN_FIND_CONTROL, "RadioRealPlay", true);
  }
  // A switch can come from a request as well as from a click, so the radio button is brought into
  // line here.
  if (radio != nullptr) SkinRadio_SetCheck(radio, 1);
  return 0;
}

LRESULT CMainUIDlg::OnSkinCtrlNotify(WPARAM wParam, LPARAM) {
  auto* ctrl = reinterpret_cast<CSkinCtrl*>(wParam);
  if (ctrl == nullptr) return 0;
  const std::string name = SkinCtrl_GetName(ctrl);
  if (name == "ButtonExitProcess") {
    OnCancel();
  } else if (name == "ButtonMinWin") {
    ShowWindow(SW_MINIMIZE);
  } else if (name == "CheckBoxMaxWin") {
    ShowWindow(SkinCtrl_GetCheck(ctrl) != 0 ? SW_MAXIMIZE : SW_RESTORE);
  } else if (name == "RBtnPicInfo") {
    ShowInfoList(true);
  } else if (name == "RBtnCamInfo") {
    ShowInfoList(false);
  } else if (name == "RadioRealPlay") {
    SendMessage(WM_SWITCH_PAGE, 0, 0);
  } else if (name == "RadioPlayBack") {
    // Sent, not posted: the playback page must be current before ResumeReplay runs.
    SendMessage(WM_SWITCH_PAGE, 1, 0);
    ResumeReplay();
  } else if (name == "ButtonConfig" && m_pMenu != nullptr) {
    RECT rc{};
    SkinCtrl_GetRect(ctrl, &rc);
    // The menu opens at the button's lower left corner; the popup takes screen coordinates, hence
    // the conversion.
    POINT corner{rc.left, rc.bottom};
    ClientToScreen(&corner);
    SkinMenu_TrackPopup(m_pMenu, 0, corner.x, corner.y, m_hWnd);
  }
  return 0;
}

LRESULT CMainUIDlg::OnShowExpandButton(WPARAM, LPARAM) {
  if (m_pWndArea == nullptr || m_hExpandWnd == 0) return 0;
  PlaceExpandButton();
  ::ShowWindow(m_hExpandWnd, SW_SHOWNOACTIVATE);
  // Checks every 200 ms whether the cursor has left the area; OnTimer then hides the button and
  // ends the timer.
  SetTimer(TIMER_EXPAND_WATCH, 200);
  return 0;
}

// Puts the 13 by 60 button at the area's right edge, slightly below the middle. For an area from
// 0,0 to 800,600 on screen, half is 300 and right is 801, so the button starts at 788,312.
void CMainUIDlg::PlaceExpandButton() {
  if (m_pWndArea == nullptr || m_hExpandWnd == 0) return;
  RECT area{};
  SkinCtrl_GetRect(m_pWndArea, &area);
  ClientToScreen(&area);
  const int half = (area.bottom - area.top) / 2;
  const int right = area.right + 1;
  ::MoveWindow(m_hExpandWnd, right - 13, area.top + half + 12, 13, 60, TRUE);
}

LRESULT CMainUIDlg::OnToggleInfoPane(WPARAM wParam, LPARAM) {
  if (m_pWndArea == nullptr || m_pInfoWnd == nullptr) return 0;
  RECT area{}, info{};
  SkinCtrl_GetRect(m_pWndArea, &area);
  SkinCtrl_GetRect(m_pInfoWnd, &info);
  // The info pane's own rectangle is not changed, so it serves as the reference for both
  // directions. With the pane from 800 to 1000, hiding it widens the area to 1000 and showing it
  // brings the area back to 800.
  if (wParam != 0) {
    SkinCtrl_SetRect(m_pWndArea, area.left, area.top, info.left, area.bottom);
    SkinCtrl_Show(m_pInfoWnd, true);
  } else {
    SkinCtrl_SetRect(m_pWndArea, area.left, area.top, info.right, area.bottom);
    SkinCtrl_Show(m_pInfoWnd, false);
  }
  SkinForm_Repaint(m_pForm);
  // Must follow the resize, since the button's place is computed from the area's right edge.
  PlaceExpandButton();
  return 0;
}

void CMainUIDlg::OnTimer(UINT_PTR id) {
  if (id == TIMER_EXPAND_WATCH) {
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    RECT area{};
    // Without the area window the rectangle stays empty and contains no point, so the button is
    // hidden and the timer stops.
    if (m_pWndArea != nullptr) SkinCtrl_GetRect(m_pWndArea, &area);
    if (!PtInRect(&area, cursor)) {
      if (m_hExpandWnd != 0) ::ShowWindow(m_hExpandWnd, SW_HIDE);
      KillTimer(TIMER_EXPAND_WATCH);
    }
  } else if (id == TIMER_HOST_WATCH) {
    CheckHostWindow();
  }
}

void CMainUIDlg::CheckHostWindow() {
  const HWND host = GetLaunchPlatformData().hostWindow;
  // A host handle of 0 also counts as gone, so this timer suits only runs that have a host window.
  if (::IsWindow(host)) return;
  // Stopped before the close is posted, so that further ticks do not post it again.
  KillTimer(TIMER_HOST_WATCH);
  PostMessage(WM_CLOSE, 0, 0);
  LAUNCH_LOG(3, "CMainUIDlg::OnTimer", "ParentWnd %d is not a window========>Suicide", static_cast<int>(host));
}

LRESULT CMainUIDlg::OnProcCmdLine(WPARAM, LPARAM) {
  IMainUIApp* app = GetMainUIApp();
  // The 1 marks the first start, which lets PreparePages choose a layout from the number of
  // cameras.
  ProcCmdLine(app != nullptr ? app->GetAppCmdLine() : std::string(), 1);
  return 0;
}

LRESULT CMainUIDlg::OnStartPreviewCycle(WPARAM, LPARAM) {
  // Uses the values left by the last ProcCmdLine, which are -1 and 1 if that request gave none.
  m_pages.cameraList->SetPreviewCycle(m_request.interval, m_request.autoFlag);
  return 0;
}

LRESULT CMainUIDlg::OnCellSelectCamera(WPARAM wParam, LPARAM) {
  const char* code = reinterpret_cast<const char*>(wParam);
  if (code != nullptr) m_pages.cameraList->SelectCamera(code);
  return 0;
}

LRESULT CMainUIDlg::OnShowPTZPanel(WPARAM, LPARAM) {
  m_pages.live->ShowPTZPanel(1);
  return 0;
}

LRESULT CMainUIDlg::OnReInitMainUI(WPARAM, LPARAM) {
  MoveToOtherMonitor();
  const bool embedded = GetEmbeddedMode() != 0;
  if (embedded) {
    ::ShowWindow(m_pages.live->GetPageWnd(), SW_HIDE);
    ::ShowWindow(m_pages.playback->GetPageWnd(), SW_HIDE);
  }
  ShowInfoList(false);
  if (!embedded) ::ShowWindow(m_pages.live->GetPageWnd(), SW_SHOW);
  PostMessage(WM_SWITCH_PAGE, 0, 0);
  IMainUIApp* app = GetMainUIApp();
  CWorkProcessMgr::GetInstance()->InitProcess(m_hWnd, app != nullptr ? app->GetAppFolder() : std::string());
  LoadReplayFile();
  // Posted after the switch to the live page, so that default is handled first and a playback
  // request can still change it. By then the workers have been set up and the replay file loaded.
  PostMessage(WM_PROC_CMDLINE, 0, 0);
  if (app != nullptr && app->GetMultiMini() != 0) ApplyMultiMiniLayout();
  if (CClientConfigMgr::GetInstance()->GetWndTopMost() != 0) {
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
  return 0;
}

BOOL CMainUIDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN) {
    const int key = static_cast<int>(msg->wParam);
    // Swallowed because the dialog's default handling would take Escape as Cancel and Enter as OK
    // and close the main window.
    if (key == VK_ESCAPE || key == VK_RETURN) return TRUE;
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    CClientConfigMgr* config = CClientConfigMgr::GetInstance();
    const int action = TranslateHotKey(key, ctrl, config->GetHotKey(8), config->GetHotKey(9));
    if (action != 0) {
      if (m_nCurPage == 0) m_pages.live->ProcHotKey(action, 0);
      else m_pages.playback->ProcHotKey(action, 0);
    }
  } else if (msg->message == WM_KEYUP && m_nCurPage == 0) {
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    CClientConfigMgr* config = CClientConfigMgr::GetInstance();
    const int action = TranslateHotKey(static_cast<int>(msg->wParam), ctrl, config->GetHotKey(8), config->GetHotKey(9));
    // The arrow actions 3 to 6 also report their release, with 1 as second argument: Left sends 4
    // with 0 when pressed and 4 with 1 when released. Ctrl+Left is action 2 and has no release
    // call.
    if (action >= 3 && action <= 6) m_pages.live->ProcHotKey(action, 1);
  }
  return CDialog::PreTranslateMessage(msg);
}

// Returns 0 for a key without an action. The fixed keys are matched first, so a configured key
// equal to one of them has no effect, and configured keys count only with Ctrl held. If both
// settings name the same key, the result is 8.
int CMainUIDlg::TranslateHotKey(int key, bool ctrl, int snapKey, int clipKey) {
  constexpr int kF5 = 0x74;
  switch (key) {
    case VK_TAB: return 12;
    case VK_SPACE: return 1;
    case VK_LEFT: return ctrl ? 2 : 4;
    case VK_UP: return ctrl ? 10 : 5;
    case VK_RIGHT: return 3;
    case VK_DOWN: return ctrl ? 11 : 6;
    case kF5: return 7;
    default: break;
  }
  if (ctrl && key == snapKey) return 8;
  if (ctrl && key == clipKey) return 9;
  return 0;
}
