/*
 * Runs the playback page: the video grid, the time bar, the toolbar and the traffic with the play
 * worker. Commands leave through CWorkProcessMgr, and the answers return as window messages that
 * WindowProc hands to the handlers, mostly with a window key of 100 plus the cell. A recording
 * goes from Fun_PlayBackStart through StartInCell to the worker, then OnStartResult and
 * OnTimeReport follow it until StopPlayBack. The handlers share m_model, whose cell state is 0 for
 * idle, 1 for starting, 2 for playing and 3 for stopped with the recording kept. CreatePage has to
 * come first, and DestroyPage writes its logs while the grid still exists.
 */
#include "playback/CPlayBackMainWnd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "codepage/codepage.h"
#include "common/AdmitMessages.h"
#include "core/ClientConfigMgr.h"
#include "core/JEXLOMgr.h"
#include "core/LaunchPlatformData.h"
#include "protocol/LocalFilePlayInfo.h"
#include "core/PlayCmdBuilder.h"
#include "common/PlayErrorMsg.h"
#include "core/TaskInfoMgr.h"
#include "core/UserDataFolder.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "protocol/WorkResultInfo.h"
#include "protocol/WorkResultMsg.h"
#include "dialogs/DialogMessages.h"
#include "live/CameraPlatLog.h"
#include "live/LiveMessages.h"
#include "live/LiveStreamService.h"
#include "mirrel/mirrel.h"
#include "playback/CPlayBackCtrlWnd.h"
#include "playback/PlayBackText.h"
#include "solvind32/Solvind32.h"
#include "winapi/winuser.h"

using playback_text::Gbk;
using playback_text::Field;
using playback_text::FormatTime;

namespace {

constexpr UINT kLayoutChosen = 11027;
constexpr UINT kGridTrackClosed = 11064;
constexpr UINT_PTR kAutoHideTimer = 1;
constexpr UINT kAutoHideMs = 1000;

// Turns a window key back into a cell: 103 gives 3. A key outside the range gives -1, which the
// callers have to drop, because StopPlayBack reads -1 as all cells.
int CellOfKey(WPARAM key) {
  const auto value = static_cast<intptr_t>(key);
  return value >= 100 && value < 100 + PlayBackPageModel::kCells ? static_cast<int>(value - 100) : -1;
}

std::string CameraName(const TASK_BEGIN_INFO& camera) { return codepage::GbkToUtf8(Field(camera.cameraName)); }

}  // namespace

CPlayBackMainWnd::~CPlayBackMainWnd() { DestroyPage(); }

HWND CPlayBackMainWnd::CreatePage(HWND parent, UINT id, const char* name) {
  mirrel_write(MIRREL_TRACE, "MainUI", "<%d>\t<%s>,PlayBackMainWnd Creat begin", __LINE__,
               "CPlayBackMainWnd::OnCreate");
  RECT r{0, 0, 10, 10};
  if (!CreateEx(0, nullptr, name, WS_CHILD | WS_CLIPCHILDREN, r, CWnd::FromHandle(parent), id)) return 0;
  m_hPageWnd = m_hWnd;
  // The worker's results for the playback cells.
  AdmitMessages(m_hWnd, {WM_PLAY_RECORD_QUERY_RESULT, WM_PLAYBACK_TIME, WM_PLAY_CELL_REDRAW, WM_PLAY_START_RESULT,
                         WM_PLAYBACK_FILE_LENGTH, WM_PLAY_BAR_STATE, WM_PLAYBACK_ACTIVE_TYPE});
  // Sets the maker of the control bars before the grid is created, so no bar can be asked for
  // without one.
  CPlayBackCtrlWnd::Register();
  m_form = Skin_AttachForm("PlayBack", m_hWnd);
  // The three layout buttons share one place. The single button is hidden only if the four-cell
  // button exists, so a skin without it still has a button to open the pop-up.
  if (Find("ButtonWndArrange4")) SkinCtrl_Show(Find("ButtonWndArrange"), false);
  if (CSkinCtrl* nine = Find("ButtonWndArrange9")) SkinCtrl_Show(nine, false);
  if (CSkinCtrl* slider = Find("SliderBarTimeWndScale")) {
    SkinSlider_SetRange(slider, 0, 5);
    // The integer division gives 2, the middle of 0 to 5. The time bar gets the same level below,
    // so slider and bar start in agreement.
    SkinSlider_SetPos(slider, 5 / 2);
  }
  m_grid.SetPlayBack(1);
  m_grid.Create(nullptr, "PlayBack", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP, r, this, kGridId);
  m_timeBar.CreateBar(this, r, kTimeBarId);
  m_fullScreen.Create(this);
  m_fullScreen.SetOnChange([this](bool on) { OnFullScreenChanged(on); });
  if (CSkinCtrl* host = Find("HwndObjMultiPlayArea")) SkinCtrl_HostWindow(host, m_grid.GetSafeHwnd());
  if (CSkinCtrl* host = Find("HWndObjTimeSlider")) SkinCtrl_HostWindow(host, m_timeBar.GetSafeHwnd());
  m_grid.ShowWindow(SW_SHOW);
  m_timeBar.ShowWindow(SW_SHOW);
  m_timeBar.SetScaleLevel(5 / 2);
  m_timeBar.SetTrackCount(4);
  SetPlayButtonLook(0);
  OpenToolCheck();
  if (CSkinCtrl* mode = Find("CheckBoxPlayBackMode")) SkinCtrl_SetCheck(mode, 1);
  ApplyPlayMode();
  SetPageSpeed(3);
  // Comes after the child windows are created and hosted, since it needs the time bar's height and
  // the controls they sit in.
  Relayout();
  mirrel_write(MIRREL_TRACE, "MainUI", "<%d>\t<%s>,PlayBackMainWnd Creat end", __LINE__,
               "CPlayBackMainWnd::OnCreate");
  return m_hPageWnd;
}

// Does nothing without a window, so the destructor may call it after an explicit call.
void CPlayBackMainWnd::DestroyPage() {
  if (!GetSafeHwnd()) return;
  mirrel_write(MIRREL_TRACE, "MainUI", "<%d>\t<%s>,PlayBackMainWnd Destory begin", __LINE__,
               "CPlayBackMainWnd::OnDestroy");
  // The replay file and the stop records come first, as WriteStopLog reads the cameras from a grid
  // that is destroyed further down.
  if (CClientConfigMgr::GetInstance()->GetRePlay() != 0) WriteReplayFile(GetUserDataFolder());
  for (int i = 0; i < kMaxCells; ++i) {
    m_model.Cell(i).startLogPending = 0;
    WriteStopLog(i);
  }
  m_fullScreen.Destroy();
  CloseToolCheck();
  if (m_snapMode.GetSafeHwnd()) m_snapMode.DestroyWindow();
  if (m_layoutPopup.GetSafeHwnd()) m_layoutPopup.DestroyWindow();
  if (HasGrid()) m_grid.DestroyWindow();
  if (m_timeBar.GetSafeHwnd()) m_timeBar.DestroyWindow();
  // Makes Find give null for messages that arrive while the window is being destroyed.
  m_form = nullptr;
  DestroyWindow();
  m_hPageWnd = 0;
  mirrel_write(MIRREL_TRACE, "MainUI", "<%d>\t<%s>,PlayBackMainWnd Destory end", __LINE__,
               "CPlayBackMainWnd::OnDestroy");
}

CSkinCtrl* CPlayBackMainWnd::Find(const char* name) const {
  return m_form ? SkinForm_FindControl(m_form, SKIN_FIND_CONTROL, name, true) : nullptr;
}

// The time panel sits at the bottom with the bar's height, the toolbar right
// above it, and the play area takes the rest.
void CPlayBackMainWnd::Relayout() {
  RECT client;
  GetClientRect(&client);
  CSkinCtrl* timeWnd = Find("UIFormTimeWnd");
  CSkinCtrl* toolBar = Find("UIFormToolBar");
  CSkinCtrl* slot = Find("HWndObjTimeSlider");
  CSkinCtrl* area = Find("HwndObjMultiPlayArea");
  // A skin that lacks one of the four parts gets no panels laid out; the grid then fills the page.
  if (!timeWnd || !toolBar || !slot || !area) {
    if (HasGrid()) m_grid.MoveWindow(client);
    return;
  }
  // Positions inside the panels are relative to them, so each panel moves
  // with everything it holds.
  const SKIN_POSITION slot0 = SkinCtrl_GetPosition(slot);
  const int toolHeight = SkinCtrl_GetPosition(toolBar).height;
  const int barHeight = m_timeBar.GetBarHeight();
  // Counts up from the bottom. With a client area 600 high, a bar of 60, a slot at y 20 and a
  // toolbar of 30, the time panel takes 60 + 11 + 20 = 91 and begins at 509, the toolbar begins at
  // 479, and the play area gets 0 to 479. The 11 holds the horizontal scroll bar of 10 and one
  // pixel below it.
  const int timeHeight = barHeight + 11 + slot0.y;
  const int timeTop = client.bottom - timeHeight;
  const int toolTop = timeTop - toolHeight;
  SkinCtrl_SetPosition(timeWnd, SKIN_POSITION{0, timeTop, client.right, timeHeight});
  SkinCtrl_SetPosition(toolBar, SKIN_POSITION{0, toolTop, client.right, toolHeight});
  CSkinCtrl* scrollV = Find("ScrollBarV");
  CSkinCtrl* scrollH = Find("ScrollBarH");
  const int barRight = client.right - (scrollV ? 16 : 0);
  SkinCtrl_SetPosition(slot, SKIN_POSITION{slot0.x, slot0.y, barRight - slot0.x, barHeight});
  if (scrollV) SkinCtrl_SetPosition(scrollV, SKIN_POSITION{barRight, slot0.y, client.right - barRight, barHeight});
  if (scrollH) SkinCtrl_SetPosition(scrollH, SKIN_POSITION{slot0.x, slot0.y + barHeight, barRight - slot0.x, 10});
  // With the bars hidden the play area takes the full height, while the panels keep their computed
  // places for the next time they are shown.
  SkinCtrl_SetPosition(area, SKIN_POSITION{0, 0, client.right, m_bBarsHidden ? client.bottom : toolTop});
  SkinForm_Repaint(m_form);
}

void CPlayBackMainWnd::OnFullScreenChanged(bool on) {
  if (CSkinCtrl* box = Find("CheckBoxFullScreen")) SkinCtrl_SetCheck(box, on ? 1 : 0);
  if (on) {
    SetTimer(kAutoHideTimer, kAutoHideMs, nullptr);
    return;
  }
  KillTimer(kAutoHideTimer);
  // The timer that could bring hidden bars back has just been stopped, so they are shown here.
  ShowBars(true);
}

void CPlayBackMainWnd::ShowBars(bool show) {
  SkinCtrl_Show(Find("UIFormToolBar"), show);
  SkinCtrl_Show(Find("UIFormTimeWnd"), show);
  m_timeBar.ShowWindow(show ? SW_SHOW : SW_HIDE);
  // Set before Relayout, which reads it to choose the height of the play area.
  m_bBarsHidden = !show;
  Relayout();
}

// The grid and the time bar stay off the screen while the page comes up and
// return with the page's timer 0.
void CPlayBackMainWnd::OnShown() {
  if (HasGrid()) m_grid.ShowWindow(SW_HIDE);
  if (m_timeBar.GetSafeHwnd()) m_timeBar.ShowWindow(SW_HIDE);
  SetTimer(kReshowTimer, kReshowMs, nullptr);
}

void CPlayBackMainWnd::OnReshowTimer() {
  KillTimer(kReshowTimer);
  if (HasGrid()) m_grid.ShowWindow(SW_SHOW);
  // In full screen the time panel may be hidden with the bar in it.
  if (m_timeBar.GetSafeHwnd() && !m_bBarsHidden) m_timeBar.ShowWindow(SW_SHOW);
}

// Looks at the cursor once a second in full screen, so it works without mouse messages. With a
// client height of 1080 and a toolbar from 960 to 1000, the bars hide when the cursor is above 960
// and return from 1080 - 40 = 1040 downwards. Between the two nothing changes, which keeps the
// bars from flickering.
void CPlayBackMainWnd::OnAutoHideTimer() {
  CSkinCtrl* toolBar = Find("UIFormToolBar");
  if (!m_fullScreen.IsOn() || toolBar == nullptr) return;
  POINT cursor{0, 0};
  GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  RECT client, tool;
  GetClientRect(&client);
  SkinCtrl_GetRect(toolBar, &tool);
  if (!m_bBarsHidden && cursor.y < tool.top) ShowBars(false);
  else if (m_bBarsHidden && cursor.y >= client.bottom - (tool.bottom - tool.top)) ShowBars(true);
}

// GetSelectedCell passes -1 and relies on GetPlayWnd to put the selected cell's number in its
// place. The number is therefore tested after that call, not before.
int CPlayBackMainWnd::ResolveCell(int cell) {
  HWND video = 0;
  if (!HasGrid() || !m_grid.GetPlayWnd(cell, video)) return -1;
  return PlayBackPageModel::IsCell(cell) ? cell : -1;
}

HWND CPlayBackMainWnd::MainDialog() const { return ::GetParent(m_hWnd); }

int CPlayBackMainWnd::Fun_PlayBackStart(const TASK_BEGIN_INFO& record, int64_t begin, int64_t end, int cell,
                                        int pendingSeek) {
  // A working copy: StartInCell takes the record by a reference it can write to, and the grid
  // stores the copy afterwards.
  TASK_BEGIN_INFO camera = record;
  mirrel_write(MIRREL_TRACE, "MainUI", "<%d>\t<%s>,PlayBack Start %s(%s) %s %s in wnd %d", __LINE__,
               "CPlayBackMainWnd::Fun_PlayBackStart", Field(camera.cameraName).c_str(),
               Field(camera.indexCode).c_str(), FormatTime(begin).c_str(), FormatTime(end).c_str(), cell);
  HWND video = 0;
  // Comes before the cell is used as an index, since GetPlayWnd may resolve the number passed in.
  if (!HasGrid() || !m_grid.GetPlayWnd(cell, video) || !PlayBackPageModel::IsCell(cell)) return 0;
  const std::string code = Field(camera.indexCode);
  CTaskInfoMgr* store = CTaskInfoMgr::GetInstance();
  // Both rights are needed. A refusal only changes the cell's text; its state and track are left
  // alone because the check comes before they are reset.
  if (!store->CheckPrivilege(code, kQueryRight) || !store->CheckPrivilege(code, kPlayRight)) {
    m_grid.SetCellText(cell, Gbk(playback_text::Format("没有监控点(%s)的查询或回放权限", CameraName(camera).c_str())));
    return 0;
  }
  PLAYBACK_CELL_STATE& c = m_model.Cell(cell);
  c.currentTime = 0;
  c.pendingSeek = static_cast<uint32_t>(pendingSeek);
  // The old recording's segments go before the new range is set.
  m_timeBar.ClearTrack(cell);
  m_timeBar.SetTrackRange(cell, static_cast<uint32_t>(begin), static_cast<uint32_t>(end));
  // The cell is marked as playing before the command is sent, and the mark is taken back below if
  // the start fails.
  m_grid.SetCellPlaying(cell, 1, 1);
  SetFrameButtonText("向前回看");
  PLAYBACK_START_INFO start;
  start.windowKey = PlaybackWndKey(cell);
  start.resultWnd = m_hWnd;
  FillPlaybackCamera(start.camera, camera, video, begin, end);
  std::string status;
  const int result = StartInCell(camera, start, status);
  m_grid.SetCellInfo(cell, camera);
  m_grid.SetCellText(cell, status);
  // State 1 lasts until the worker answers; OnStartResult then moves it to 2.
  if (result == 1) {
    c.state = 1;
    SetPlayButtonLook(1);
  } else {
    // Nothing reached the worker: a cell left "starting" would wait for ever.
    c.state = 0;
    m_grid.SetCellPlaying(cell, 0, 0);
  }
  m_grid.ShowCellNumber(m_nLayoutKey == 3 ? 1 : 0, cell);
  return result;
}

// Chooses the stream service, sends command 1 and writes the first log
// record; `status` gets the cell's text (GBK).
int CPlayBackMainWnd::StartInCell(TASK_BEGIN_INFO& camera, PLAYBACK_START_INFO& start, std::string& status) {
  const std::string name = CameraName(camera);
  STREAM_SERVICE_INFO service;
  // This version tag takes the stream service from the gateway and skips the server lookup.
  if (GetPreviousVersionTag() == "KETMO1.X") {
    start.platformKind = 1;
    service = GatewayStreamService(camera);
  } else {
    app_server_s server{};
    CJEXLOMgr* jexlo = CJEXLOMgr::GetInstance();
    // The server is looked up by the camera's own index code first, and by its app code if that
    // finds nothing. The struct is emptied in between, so nothing of the first attempt mixes with
    // the second.
    if (!jexlo->Fun_FindStreamAppService(Field(camera.indexCode), &server)) {
      server = app_server_s{};
      if (!jexlo->GetAppServerByCode(Field(camera.appCode), &server)) {
        mirrel_write(MIRREL_ERROR, "MainUI", "<%d>\t<%s>,%s", __LINE__, "CPlayBackMainWnd::Fun_PlayBackStart",
                     Gbk("获取监控点(" + name + "）对应的平台信息" + Field(camera.appCode) + "失败").c_str());
        status = Gbk(playback_text::Format("获取监控点(%s）对应的平台信息失败", name.c_str()));
        return 0;
      }
    }
    if (!StreamServiceOf(server, service, start.platformKind)) {
      mirrel_write(MIRREL_ERROR, "MainUI", "<%d>\t<%s>,%s", __LINE__, "CPlayBackMainWnd::Fun_PlayBackStart",
                   Gbk(playback_text::Format("获取监控点(%s）对应的平台类型未知", name.c_str())).c_str());
      status = Gbk("获取监控点对应的平台类型未知");
      return 0;
    }
  }
  SetStreamService(start.camera, service);
  if (start.camera.entryExtra[0] != '\0') CTaskInfoMgr::GetInstance()->AddTaskInfo(camera);
  // A result other than 1 means the command did not go out; the caller then sets the cell back to
  // idle.
  if (CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_PLAYBACK_START, &start, sizeof start) != 1) {
    status = Gbk("开始播放失败！");
    return 0;
  }
  status = Gbk("开始回放，正在查询录像信息...");
  const int cell = start.windowKey - 100;
  // Set only once the command has been sent. OnStartResult clears it when it writes the success
  // record, so a repeated result does not log the start again.
  m_model.Cell(cell).startLogPending = 1;
  PostCameraPlatLog(camera, "开始",
                playback_text::Format("监控点%s开始查询并回放%s到%s录像", Field(camera.indexCode).c_str(),
                                      FormatTime(start.camera.beginTime).c_str(),
                                      FormatTime(start.camera.endTime).c_str()),
                kPlayRight);
  return 1;
}

// Plays a file from disk in a cell. Unlike a recording, the cell goes straight to state 2 without
// waiting for a start result, and its track gets its length later through OnFileLength.
void CPlayBackMainWnd::Fun_PlayLocalFileStart(int cell, const std::string& path, const std::string& decoderTag,
                                              const std::string& indexCode, const std::string& extra) {
  HWND video = 0;
  if (!HasGrid() || !m_grid.GetPlayWnd(cell, video) || !PlayBackPageModel::IsCell(cell)) return;
  // Has to come before the new state is set, because it resets the cell's state and its localFile
  // flag.
  StopPlayBack(cell, 1);
  m_grid.SetCellPlaying(cell, 1, 1);
  SetFrameButtonText("前一帧");
  CSkinCtrl* mode = Find("CheckBoxPlayBackMode");
  // An unchecked play mode is switched back on first, and ApplyPlayMode makes the page follow the
  // box.
  if (mode && !SkinCtrl_GetCheck(mode)) {
    SkinCtrl_SetCheck(mode, 1);
    ApplyPlayMode();
  }
  PLAYBACK_CELL_STATE& c = m_model.Cell(cell);
  c.state = 2;
  c.localFile = 1;
  LOCAL_FILE_PLAY_INFO info;
  info.windowKey = PlaybackWndKey(cell);
  info.resultWnd = m_hWnd;
  info.videoWnd = video;
  codepage::CopyField(info.indexCode, indexCode);
  codepage::CopyField(info.decoderTag, decoderTag);
  codepage::CopyField(info.itemExtra, extra);
  codepage::CopyField(info.filePath, path);
  CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_LOCAL_FILE, &info, sizeof info);
  m_grid.SetCellText(cell, Gbk("开始播放本地文件..."));
  SetPlayButtonLook(2);
  mirrel_write(MIRREL_INFO, "MainUI", "<%d>\t<%s>,%s StartPlay in wnd %d", __LINE__,
               "CPlayBackMainWnd::Fun_PlayLocalFileStart", path.c_str(), info.windowKey);
}

void CPlayBackMainWnd::OnQueryResult(WPARAM key, LPARAM code) {
  const int cell = CellOfKey(key);
  // Codes 0 and 1 are not failures that need a text, so the cell keeps the one it has.
  if (cell < 0 || code == 0 || code == 1) return;
  // The general text goes in first and stands unless GetPlayErrorMsg replaces it.
  std::string text = Gbk("查询录像信息失败！");
  GetPlayErrorMsg(static_cast<int>(code), text);
  m_grid.SetCellText(cell, text);
}

// The play worker is gone and the cells it drew keep its last pictures:
// each paints itself again, with the reason a lost stream gives.
void CPlayBackMainWnd::OnWorkerEnded(int processKey) {
  constexpr int kStreamLost = 12006;
  if (processKey != PLAY_PROCESS_KEY) return;
  for (int i = 0; i < m_grid.GetCreatedCount(); ++i) {
    CPlayChildWnd* cell = m_grid.GetCell(i);
    // A cell that is no longer playing may still show the worker's last picture, so both signs are
    // tested.
    if (cell == nullptr || (!cell->IsPlaying() && !cell->VideoWnd().IsWorkerDrawing())) continue;
    cell->VideoWnd().EndWorkerDrawing();
    // Builds the key that CellOfKey takes apart again and uses the failure path of OnStartResult,
    // which writes the reason into the cell.
    OnStartResult(static_cast<WPARAM>(100 + i), kStreamLost);
  }
}

void CPlayBackMainWnd::OnStartResult(WPARAM key, LPARAM code) {
  const int cell = CellOfKey(key);
  if (cell < 0) return;
  if (code != 0) {
    std::string text = Gbk("开始播放失败！");
    GetPlayErrorMsg(static_cast<int>(code), text);
    m_grid.SetCellText(cell, text);
    return;
  }
  PLAYBACK_CELL_STATE& c = m_model.Cell(cell);
  // The user may have stopped the cell before the answer came. State 0 or 3 then stands, and the
  // late success does not show it as playing again.
  if (c.state != 3 && c.state != 0) {
    c.state = 2;
    SetPlayButtonLookOfSelected();
  }
  // The page has one speed for its cells, so it is sent again once another stream has started.
  SendSpeed(PLAY_WND_KEY_ALL, m_model.SpeedIndex());
  if (c.startLogPending) {
    c.startLogPending = 0;
    TASK_BEGIN_INFO camera;
    m_grid.GetCellInfo(cell, camera);
    PostCameraPlatLog(camera, "开始", playback_text::Format("监控点%s开始回放成功", Field(camera.indexCode).c_str()),
                  kQueryRight);
  }
  // Takes away the text about the running query that was set at the start.
  m_grid.SetCellText(cell, CString());
}

// Takes the cell number itself, not a window key. A time of 0 carries no position and is dropped.
void CPlayBackMainWnd::OnTimeReport(int cell, uint32_t time) {
  if (time == 0 || !PlayBackPageModel::IsCell(cell)) return;
  if (m_model.Cell(cell).localFile) {
    m_timeBar.SetTrackTime(cell, time);
    uint32_t begin = 0, end = 0;
    m_timeBar.GetTrackSpan(cell, begin, end);
    // A local file is stopped here when it reaches its end: with a span of 0 to 90, the report of
    // 90 stops it. Until the length has arrived the span is empty, and the first test keeps the
    // file from being stopped at once.
    if (begin != end && time >= end) StopPlayBack(cell, 1);
    return;
  }
  // The model decides what the report means, and the lines below carry out its answer. A report it
  // does not take changes nothing on the page.
  const TIME_REPORT_DECISION d = m_model.OnTimeReport(cell, time, CClientConfigMgr::GetInstance()->GetSynPlayWait());
  if (!d.taken) return;
  if (d.regroup) SendSyncGroup(d.group);
  if (d.becamePlaying) SetPlayButtonLookOfSelected();
  // In synchronous play one time stands for the group, the smallest; otherwise only the cell's own
  // track moves.
  if (m_model.SyncFlag()) m_timeBar.SetSyncTime(d.smallest);
  else m_timeBar.SetTrackTime(cell, time);
  // Posted to this window, so the seek runs after the report has been dealt with.
  if (d.seekTo != 0) PostMessage(WM_TIMEBAR_SEEK, d.seekTo, cell);
}

// One value packs both numbers: the key in the low 16 bits and the length in the next 16.
// 0x005A0065 means key 101, so cell 1, and length 90. The segment starts at 0, which is why a
// file's times count from its beginning.
void CPlayBackMainWnd::OnFileLength(WPARAM value) {
  const int cell = CellOfKey(value & 0xFFFF);
  if (cell >= 0) m_timeBar.AddTrackSegment(cell, 0, static_cast<uint32_t>((value >> 16) & 0xFFFF), 1, -1);
}

LRESULT CPlayBackMainWnd::OnCopyData(const COPYDATASTRUCT* data) {
  // The type and the size are tested before the bytes are read as a segment.
  if (data == nullptr || data->dwData != PLAY_COPYDATA_SEGMENT || data->cbData < sizeof(RECORD_SEGMENT_INFO))
    return 0;
  RECORD_SEGMENT_INFO segment;
  // Copied out, since the data of WM_COPYDATA belongs to the sender and is valid only during the
  // call.
  std::memcpy(&segment, data->lpData, sizeof segment);
  const int cell = CellOfKey(static_cast<WPARAM>(segment.windowKey));
  if (cell >= 0)
    m_timeBar.AddTrackSegment(cell, static_cast<uint32_t>(segment.beginTime), static_cast<uint32_t>(segment.endTime),
                              0, segment.recordType);
  return 0;
}

// Cell -1 stops all cells. With clear set, a cell gives up its recording: its track is emptied and
// its state goes to 0. Without it the recording stays and the state becomes 3. Out-of-range cells
// are refused at the top, because the number is used as an index below.
void CPlayBackMainWnd::StopPlayBack(int cell, int clear) {
  if (cell < -1 || cell >= kMaxCells) return;
  auto affected = [cell](int i) { return cell == -1 || cell == i; };
  if (clear) {
    for (int i = 0; i < kMaxCells; ++i) {
      if (!affected(i)) continue;
      m_model.Cell(i).startLogPending = 0;
      // Has to run before SetCellPlaying below, as WriteStopLog skips a cell that is not marked as
      // playing.
      WriteStopLog(i);
      if (HasGrid()) m_grid.ShowCellNumber(0, i);
    }
  }
  for (int i = 0; i < kMaxCells; ++i)
    if (affected(i)) StopRunningClip(i);
  if (clear) {
    for (int i = 0; i < kMaxCells; ++i)
      if (affected(i)) OnCloseHighLight(i);
  }
  PLAY_WND_HANDLE_PARAM stop{cell == -1 ? PLAY_WND_KEY_ALL : PlaybackWndKey(cell), static_cast<uint32_t>(clear)};
  CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_PLAYBACK_STOP, &stop, sizeof stop);
  if (!HasGrid()) return;
  m_grid.SetCellText(cell, CString());
  m_grid.SetCellPlaying(cell, 0, clear ? 1 : 0);
  for (int i = 0; i < kMaxCells; ++i) {
    if (!affected(i)) continue;
    PLAYBACK_CELL_STATE& c = m_model.Cell(i);
    // A local file is given up even when clear is 0.
    if (c.localFile) {
      c.state = 0;
      c.localFile = 0;
      m_timeBar.ClearTrack(i);
    } else {
      // Puts the track back to its start. In synchronous play the time is shared, so a single
      // track is not moved.
      if (!m_model.SyncFlag()) m_timeBar.SetTrackTime(i, m_timeBar.GetTrackSpanBegin(i));
      if (clear) {
        m_timeBar.ClearTrack(i);
        c.state = 0;
      }
    }
    // Only a cell that kept its recording becomes stopped: state 2 turns into 3 with clear 0,
    // while a cell just set to 0, or idle before, stays 0.
    if (c.state != 0) c.state = 3;
    c.currentTime = 0;
    c.pendingSeek = 0;
    m_timeBar.ClearTrackMark(i);
  }
  SetPlayButtonLook(3);
  SetFrameButtonText("向前回看");
  m_grid.SetCellBarState(cell, 14, 10, 0);
  if (clear) PostMessage(WM_GIS_HIGHLIGHT_ALL, 0, 0);
}

// A clip still being written when its cell stops would leave the worker
// recording with no control left to end it.
void CPlayBackMainWnd::StopRunningClip(int cell) {
  if (!HasGrid() || !m_grid.GetCell(cell) || !m_grid.GetCellRecordState(cell)) return;
  CLIP_RECORD_PARAM clip;
  clip.windowKey = PlaybackWndKey(cell);
  // The clip's result goes to the main dialog, not to this page.
  clip.resultWindow = MainDialog();
  clip.action = 1;
  CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_CLIP_RECORD, &clip, sizeof clip);
  m_grid.SetCellRecordState(cell, 0);
}

// Writes nothing for a cell that is not playing, so callers can run it over the full range of
// cells.
void CPlayBackMainWnd::WriteStopLog(int cell) {
  if (!HasGrid() || !m_grid.IsCellPlaying(cell)) return;
  TASK_BEGIN_INFO camera;
  m_grid.GetCellInfo(cell, camera);
  PostCameraPlatLog(camera, "停止", playback_text::Format("监控点%s停止回放", Field(camera.indexCode).c_str()),
                kQueryRight);
}


int CPlayBackMainWnd::GetCellTrackRange(int cell, int64_t& begin, int64_t& end) {
  if (!PlayBackPageModel::IsCell(cell)) return 0;
  uint32_t b = 0, e = 0;
  m_timeBar.GetTrackRange(cell, b, e);
  begin = b;
  end = e;
  // Returns 0 when both ends are 0, which means that the cell has no range.
  return b != 0 || e != 0 ? 1 : 0;
}

void CPlayBackMainWnd::ClearSelection() {
  if (HasGrid()) m_grid.PostMessage(WM_CELL_MAXIMIZE, static_cast<WPARAM>(-1), static_cast<LPARAM>(-1));
}

int CPlayBackMainWnd::FindIdleCell() {
  int cell = -1;
  HWND video = 0;
  return HasGrid() && m_grid.FindIdleCell(cell, video) ? cell : -1;
}

int CPlayBackMainWnd::GetSelectedCell() { return ResolveCell(-1); }

void CPlayBackMainWnd::ShowWndNum(int cell, bool show) {
  if (HasGrid()) m_grid.ShowCellNumber(show ? 1 : 0, cell);
}

void CPlayBackMainWnd::SetCellTaskInfo(int cell, const TASK_BEGIN_INFO& record) {
  if (HasGrid()) m_grid.SetCellInfo(cell, record);
}

void CPlayBackMainWnd::SetCellStatusText(int cell, const std::string& text) {
  if (HasGrid()) m_grid.SetCellText(cell, text);
}

void CPlayBackMainWnd::SetCellPlaying(int cell, bool playing) {
  if (HasGrid()) m_grid.SetCellPlaying(cell, playing ? 1 : 0, 1);
}

int CPlayBackMainWnd::GetCellTaskInfo(int cell, TASK_BEGIN_INFO& out) {
  if (!HasGrid() || !m_grid.GetCell(cell)) return 0;
  m_grid.GetCellInfo(cell, out);
  // The record counts as present only with an index code; an empty cell also fills out but returns
  // 0.
  return out.indexCode[0] != '\0' ? 1 : 0;
}

void CPlayBackMainWnd::SetTrackCountFromGrid() {
  const int n = m_grid.GetCellCount();
  if (n < 1 || n > kMaxCells) return;
  m_timeBar.SetTrackCount(n);
  if (CSkinCtrl* bar = Find("ScrollBarV")) {
    // A track counts 15 units and a page 45, so three tracks. Four cells give a range of 0 to 45.
    SkinScrollBar_SetRange(bar, 0, n * 15 - 15);
    SkinScrollBar_SetPage(bar, 45);
  }
  Relayout();
}

void CPlayBackMainWnd::OnLayoutChosen(int key) {
  if (key < 0 || key > 16 || !HasGrid()) return;
  m_grid.SetArrangeMode(static_cast<uint16_t>(key));
  m_grid.Invalidate();
  // Reads the cell count, so it follows SetArrangeMode.
  SetTrackCountFromGrid();
  ShowLayoutButton(key);
  // Leaving layout 3 ends grid tracking. The old key is compared here, before it is overwritten
  // below.
  if (m_nLayoutKey == 3 && key != 3) PostMessage(kGridTrackClosed, 0, 0);
  PostMessage(WM_GIS_HIGHLIGHT_ALL, 0, 0);
  m_nLayoutKey = key;
  if (m_layoutPopup.GetSafeHwnd()) m_layoutPopup.SetCurMode(key);
}

// The three layout buttons share one place: the one of the layout chosen
// is the one shown. Other layouts keep the button last shown, so the
// pop-up can always be opened again.
void CPlayBackMainWnd::ShowLayoutButton(int key) {
  if (key < 0 || key > 2) return;
  const char* names[] = {"ButtonWndArrange", "ButtonWndArrange4", "ButtonWndArrange9"};
  for (int i = 0; i < 3; ++i) {
    if (CSkinCtrl* button = Find(names[i])) SkinCtrl_Show(button, i == key);
  }
  if (m_form != nullptr) SkinForm_Repaint(m_form);
}

// A swap has to reach the page's model, the worker and the time bar alike, or times reported for
// one cell would move the other's track.
void CPlayBackMainWnd::OnCellsSwapped(int a, int b) {
  if (!PlayBackPageModel::IsCell(a) || !PlayBackPageModel::IsCell(b)) return;
  std::swap(m_model.Cell(a).state, m_model.Cell(b).state);
  std::swap(m_model.Cell(a).currentTime, m_model.Cell(b).currentTime);
  const int32_t value = MakeSwapWndParam(PlaybackWndKey(a), PlaybackWndKey(b));
  CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_SWAP_WND, &value, sizeof value);
  m_timeBar.SwapTracks(a, b);
  // Layout 3 depends on what cell 0 shows, so tracking is set up again when that cell takes part.
  if (m_nLayoutKey == 3 && (a == 0 || b == 0)) OnGridTrack(0, 1);
}

void CPlayBackMainWnd::StepScale(int step) {
  CSkinCtrl* slider = Find("SliderBarTimeWndScale");
  if (!slider) return;
  const int pos = SkinSlider_GetPos(slider) + step;
  // A step beyond 0 or 5 leaves the slider where it is, and the time bar is given its present
  // level again.
  if (pos >= 0 && pos <= 5) SkinSlider_SetPos(slider, pos);
  m_timeBar.SetScaleLevel(SkinSlider_GetPos(slider));
}

// Moves one level per message whatever the size of delta: -120 and -240 both go from 2 to 3, and a
// delta of 0 or more goes from 2 to 1. At either end the level stays.
void CPlayBackMainWnd::OnWheel(int delta) {
  CSkinCtrl* slider = Find("SliderBarTimeWndScale");
  if (!slider) return;
  const int pos = SkinSlider_GetPos(slider);
  if (delta < 0 && pos + 1 <= 5) SkinSlider_SetPos(slider, pos + 1);
  else if (delta >= 0 && pos - 1 >= 0) SkinSlider_SetPos(slider, pos - 1);
  m_timeBar.SetScaleLevel(SkinSlider_GetPos(slider));
}

// Cases that return have dealt with the message in full. Those that break, such as WM_SIZE and
// WM_MOUSEMOVE, go on to the base class as well.
LRESULT CPlayBackMainWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: Relayout(); break;
    case WM_SHOWWINDOW:
      if (wParam) OnShown();
      break;
    case WM_TIMER:
      if (wParam == kAutoHideTimer) OnAutoHideTimer();
      else if (wParam == kReshowTimer) OnReshowTimer();
      return 0;
    // The pointer has to come from malloc, as it is released with free.
    case kFreeRecord: std::free(reinterpret_cast<void*>(wParam)); return 0;
    case WM_SKIN_CLICKED: OnClick(reinterpret_cast<CSkinCtrl*>(wParam)); return 0;
    case WM_MOUSEMOVE: OnPageMouseMove(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); break;
    case WM_CELL_SELECT_CAMERA: {
      TASK_BEGIN_INFO camera;
      if (HasGrid() && m_grid.GetCell(static_cast<int>(wParam))) m_grid.GetCellInfo(static_cast<int>(wParam), camera);
      // The string lives only in this case, so its address is passed with SendMessage, which
      // returns after the receiver is done with it; a posted message would carry a dead pointer.
      const std::string code = Field(camera.indexCode);
      ::SendMessageA(MainDialog(), WM_CELL_SELECT_CAMERA, reinterpret_cast<WPARAM>(code.c_str()), lParam);
      return 0;
    }
    case WM_SKIN_PRESSED:
      if (reinterpret_cast<CSkinCtrl*>(wParam) == Find("ScrollBarH"))
        m_timeBar.OnScrollPos(SkinScrollBar_GetPos(Find("ScrollBarH")), 1);
      return 0;
    case WM_SKIN_SLIDER_MOVING:
      if (reinterpret_cast<CSkinCtrl*>(wParam) == Find("SliderBarTimeWndScale"))
        m_timeBar.SetScaleLevel(static_cast<int>(lParam));
      return 0;
    case WM_PLAY_RECORD_QUERY_RESULT: OnQueryResult(wParam, lParam); return 0;
    case WM_PLAY_START_RESULT: OnStartResult(wParam, lParam); return 0;
    // Here wParam is the cell number, while the neighbouring results carry a window key.
    case WM_PLAYBACK_TIME: OnTimeReport(static_cast<int>(wParam), static_cast<uint32_t>(lParam)); return 0;
    case WM_PLAY_CELL_REDRAW:
      if (CellOfKey(wParam) >= 0 && HasGrid()) m_grid.RedrawCell(CellOfKey(wParam));
      return 0;
    case WM_PLAYBACK_FILE_LENGTH: OnFileLength(wParam); return 0;
    case WM_PLAY_BAR_STATE:
      if (CellOfKey(wParam) >= 0 && HasGrid()) {
        const int flags[10] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
        m_grid.SetCellBarButtons(CellOfKey(wParam), flags, 10);
      }
      return 0;
    case WM_PLAYBACK_ACTIVE_TYPE:
      if (CellOfKey(wParam) >= 0) m_timeBar.SetTrackActiveType(CellOfKey(wParam), static_cast<int>(lParam));
      return 0;
    case WM_COPYDATA: return OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case WM_CELL_SELECTED:
      // A selection made on the page or the time bar is passed on to the grid. One with another
      // sender is not sent back, which keeps the message from going round.
      if (static_cast<HWND>(wParam) == m_hWnd || static_cast<HWND>(wParam) == m_timeBar.GetSafeHwnd())
        m_grid.PostMessage(WM_CELL_SELECTED, 0, lParam);
      m_timeBar.SetSelectedTrack(static_cast<int>(lParam));
      m_timeBar.Invalidate(FALSE);
      return 0;
    case kLayoutChosen: OnLayoutChosen(static_cast<int>(wParam)); return 0;
    case WM_TIMEBAR_RANGE:
      if (CSkinCtrl* bar = Find("ScrollBarH")) {
        // The scroll bar counts from 0, so only the length of the range matters: 1000 to 1600
        // gives 0 to 600. The position is set last, within the new range.
        SkinScrollBar_SetRange(bar, 0, static_cast<int>(lParam - wParam));
        SkinScrollBar_SetPage(bar, m_timeBar.GetVisibleSpan());
        SkinScrollBar_SetPos(bar, m_timeBar.GetScrollPos());
      }
      return 0;
    case WM_TIMEBAR_SCROLL:
      if (CSkinCtrl* bar = Find("ScrollBarH")) SkinScrollBar_SetPos(bar, static_cast<int>(wParam));
      return 0;
    case WM_PLAYBACK_BAR_COMMAND: OnBarCode(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    case WM_TIMEBAR_SEEK: SeekTo(static_cast<uint32_t>(wParam), static_cast<int>(lParam)); return 0;
    case WM_TIMEBAR_WHEEL: OnWheel(static_cast<int>(static_cast<intptr_t>(wParam))); return 0;
    case WM_TIMEBAR_SEEK_FILE: SeekLocalFile(static_cast<uint32_t>(wParam), static_cast<int>(lParam)); return 0;
    case WM_TIMEBAR_TOOL: return StartRetrievalClient(static_cast<int>(wParam), static_cast<int>(lParam));
    case WM_SNAP_MODE_SELECT: OnSnapModeChosen(static_cast<int>(wParam)); return 0;
    case WM_GIS_HIGHLIGHT: OnHighlightGIS(static_cast<int>(wParam)); return 0;
    case kGridTrackClosed: OnCloseGridTrack(); return 0;
    case WM_GIS_HIGHLIGHT_ALL: OnHighlightAll(); return 0;
    case WM_CELLS_SWAPPED: OnCellsSwapped(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
