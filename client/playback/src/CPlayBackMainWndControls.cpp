// The steering of running playback: the play button, pause, speed, the
// synchronous mode, seeking, frame steps, the cells' bar codes and hot keys.
#include <cstring>

#include "core/ClientConfigMgr.h"
#include "dialogs/DialogMessages.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "live/LiveMessages.h"
#include "mirrel/mirrel.h"
#include "playback/CPlayBackMainWnd.h"
#include "playback/PlayBackText.h"
#include "solvind32/Solvind32.h"

using playback_text::Gbk;

namespace {

// SplitFour sends this to its own window with SendMessage, so the layout change has been handled
// before the four cells are filled.
constexpr UINT kLayoutChosen = 11027;

}  // namespace

// Like the three senders below, this passes a local struct by address with its size and leaves the
// model alone; callers keep the cell states in step themselves.
void CPlayBackMainWnd::SendSyncGroup(const SYNC_PLAY_GROUP& group) {
  CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_SYNC_GROUP, &group, sizeof group);
}

// Flag 1 pauses and 0 resumes. The key is PlaybackWndKey of one cell or PLAY_WND_KEY_ALL, and
// matching state changes (2 playing, 4 paused) are left to the caller.
void CPlayBackMainWnd::SendPause(int key, int flag) {
  PLAY_WND_FLAG_PARAM pause{key, flag};
  CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_PLAYBACK_PAUSE, &pause, sizeof pause);
}

// Callers first store the index in the model and then pass the model's value, so the worker and
// the speed text work from the same index.
void CPlayBackMainWnd::SendSpeed(int key, int index) {
  PLAYBACK_SPEED_PARAM speed{key, index};
  CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_PLAYBACK_SPEED, &speed, sizeof speed);
}

// The mode decides how the value is read: 0 goes with a position in a local file, 1 with a step in
// seek-time units, 2 with an absolute time.
void CPlayBackMainWnd::SendSeek(int key, int value, int mode) {
  PLAYBACK_SEEK_PARAM seek{key, value, mode};
  CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_PLAYBACK_SEEK, &seek, sizeof seek);
}

// Look 3 overrides the checked flag and is written as check value 3, which OnPlayButton later
// recognises in order to ignore clicks.
void CPlayBackMainWnd::SetPlayButtonLook(int state) {
  CSkinCtrl* play = Find("CheckBoxPlay");
  if (!play) return;
  const PLAY_BUTTON_LOOK look = PlayBackPageModel::ButtonLook(state);
  SkinCtrl_SetCheck(play, look.skinState == 3 ? 3 : look.checked);
  SetCtrlText(play, Gbk(look.text).c_str());
}

// With no cell selected the button takes the look of state 0.
void CPlayBackMainWnd::SetPlayButtonLookOfSelected() {
  const int cell = GetSelectedCell();
  SetPlayButtonLook(cell >= 0 ? m_model.Cell(cell).state : 0);
}

void CPlayBackMainWnd::SetFrameButtonText(const char* utf8) {
  if (CSkinCtrl* button = Find("ButtonPreFrame")) SetCtrlText(button, Gbk(utf8).c_str());
}

// Dispatch goes by control name and the first match wins. Speed buttons are tried first, since
// SpeedOfButton gives a negative value for other names. Note the opposite senses near the end: a
// checked CheckBoxAdaptWnd passes 0, while a checked CheckBoxTimebarSelect passes 1.
void CPlayBackMainWnd::OnClick(CSkinCtrl* ctrl) {
  if (ctrl == nullptr) return;
  // The horizontal scroll position is pushed to the time bar on each click, whichever control was
  // hit, so ScrollBarH needs no branch of its own.
  if (CSkinCtrl* bar = Find("ScrollBarH")) m_timeBar.OnScrollPos(SkinScrollBar_GetPos(bar), 0);
  const std::string name = SkinCtrl_GetName(ctrl);
  const int speed = PlayBackPageModel::SpeedOfButton(name.c_str());
  const int selected = GetSelectedCell();
  if (speed >= 0) SetPageSpeed(speed);
  else if (name == "ScrollBarV") m_timeBar.SetTrackScrollPos(SkinScrollBar_GetPos(ctrl));
  else if (name == "ButtonTimeBarScaleDown") StepScale(1);
  else if (name == "ButtonTimeBarScaleUP") StepScale(-1);
  else if (name == "SliderBarTimeWndScale") m_timeBar.SetScaleLevel(SkinSlider_GetPos(ctrl));
  else if (name == "CheckBoxPlayBackMode") ApplyPlayMode();
  else if (name == "CheckBoxPlay") OnPlayButton();
  else if (name == "ButtonStop") StopPlayBack(-1, 0);
  else if (name == "ButtonNextFrame") FrameStep(true);
  else if (name == "ButtonPreFrame") {
    // A local file steps back by a real frame. A streamed cell goes back by the configured seek
    // time instead, and with no selection OnSeekPre drops the negative index.
    if (selected >= 0 && m_model.Cell(selected).localFile) FrameStep(false);
    else OnSeekPre(selected, 1);
  } else if (name == "ButtonWndArrange" || name == "ButtonWndArrange4" || name == "ButtonWndArrange9") {
    ShowLayoutPopup(true);
    OnCloseGridTrack();
  } else if (name == "PlayBackBtnSnapConfig") {
    ShowSnapModePopup(ctrl);
  } else if (name == "ButtonPBSnap") Snapshot(selected, false);
  else if (name == "PlayBackBtnSnapContious") Snapshot(selected, true);
  else if (name == "ButtonPBSaveRec") {
    // One button both starts and ends a clip: record state 0 passes true, any other state passes
    // false.
    if (selected >= 0) ClipRecord(selected, m_grid.GetCellRecordState(selected) == 0);
  } else if (name == "CheckBoxFullScreen") ToggleFullScreen();
  else if (name == "ButtonTimeDownload") RequestRecordSpan(2);
  else if (name == "ButtonAnalyze") RequestRecordSpan(3);
  else if (name == "CheckBoxAdaptWnd") m_grid.SetAdaptWnd(SkinCtrl_GetCheck(ctrl) ? 0 : 1);
  else if (name == "CheckBoxTimebarSelect") m_timeBar.SetMarkMode(SkinCtrl_GetCheck(ctrl) ? 1 : 0);
}

void CPlayBackMainWnd::ShowLayoutPopup(bool clicked) {
  CSkinCtrl* button = Find("ButtonWndArrange");
  if (button == nullptr) return;
  RECT r;
  SkinCtrl_GetRect(button, &r);
  // A click opens it from 10 px left of the button to 30 px right of the
  // button's left edge; the pointer over the button opens it at the
  // button's left, wider and taller. Its bottom is the button's bottom.
  const int leftShift = clicked ? 10 : 0;
  // For a button with left edge 200 and bottom 500 on the screen, a click gives x 190 to 230 and y
  // 397 to 500; hovering gives x 200 to 255 and y 380 to 500.
  const int width = clicked ? 40 : 55, height = clicked ? 103 : 120;
  POINT bottomLeft{r.left - leftShift, r.bottom};
  // The pop-up has no parent window, so MoveWindow places it in screen coordinates and the
  // button's client point must be converted first.
  ClientToScreen(&bottomLeft);
  CArrangeModeSelectWnd& popup = m_layoutPopup;
  // The window is created on first use and then reused. The 10 by 10 rectangle is only a
  // placeholder, because MoveWindow sets the real size on each call.
  if (!popup.GetSafeHwnd())
    popup.CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, nullptr, "", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0);
  popup.SetNotifyWnd(m_hWnd);
  popup.MoveWindow(bottomLeft.x, bottomLeft.y - height, width, height);
  // Set on each opening, as the layout may have changed since the pop-up was last shown.
  popup.SetCurMode(m_nLayoutKey);
  // Shown without activation, so keyboard focus stays where it was.
  popup.ShowWindow(SW_SHOWNOACTIVATE);
}

// Over the layout button the layout pop-up opens; elsewhere an open one
// that the cursor left goes away.
void CPlayBackMainWnd::OnPageMouseMove(POINT pt) {
  // This runs before the early returns below, so the time bar follows the scroll bar even when the
  // layout button is missing.
  if (CSkinCtrl* bar = Find("ScrollBarH")) m_timeBar.OnScrollPos(SkinScrollBar_GetPos(bar), -1);
  CSkinCtrl* button = Find("ButtonWndArrange");
  if (button == nullptr) return;
  RECT r;
  SkinCtrl_GetRect(button, &r);
  // This repeats for each move over the button, so a pop-up opened by a click takes the hover size
  // as soon as the pointer moves there.
  if (PtInRect(&r, pt)) {
    ShowLayoutPopup(false);
    return;
  }
  if (!m_layoutPopup.GetSafeHwnd() || !m_layoutPopup.IsWindowVisible()) return;
  POINT cursor{0, 0};
  // GetWindowRect answers in screen coordinates while pt is relative to the page, so the cursor is
  // read again in screen terms.
  GetCursorPos(&cursor);
  RECT popup;
  m_layoutPopup.GetWindowRect(&popup);
  if (PtInRect(&popup, cursor)) return;
  m_layoutPopup.ShowWindow(SW_HIDE);
  // The grid is repainted because the pop-up may have covered part of it.
  m_grid.Invalidate();
}

void CPlayBackMainWnd::ShowSnapModePopup(CSkinCtrl* button) {
  // Creation and the notify window are set up once; later calls only move and show the dialog.
  if (!m_snapMode.GetSafeHwnd()) {
    m_snapMode.Create(IDD_SNAP_MODE_DLG, this);
    m_snapMode.SetNotifyWnd(m_hWnd);
  }
  RECT r;
  SkinCtrl_GetRect(button, &r);
  POINT bottomLeft{r.left, r.bottom};
  ClientToScreen(&bottomLeft);
  // Subtracting the height of 82 from the button's bottom puts both bottom edges level, so the
  // dialog extends upwards.
  m_snapMode.MoveWindow(bottomLeft.x, bottomLeft.y - 82, 57, 82);
  m_snapMode.ShowWindow(SW_SHOWNOACTIVATE);
}

// Exactly one of the two snapshot buttons is asked to show: the single one for 0, the continuous
// one for any other value.
void CPlayBackMainWnd::OnSnapModeChosen(int series) {
  SkinCtrl_Show(Find("ButtonPBSnap"), series == 0);
  SkinCtrl_Show(Find("PlayBackBtnSnapContious"), series != 0);
}

// The selected cell's state decides the direction for the whole page: a playing one pauses all
// windows and a paused one resumes all. Only when it is in neither state does the button's own
// check mark decide, after cells in state 3 have been streamed again.
void CPlayBackMainWnd::OnPlayButton() {
  CSkinCtrl* play = Find("CheckBoxPlay");
  // In look 3 the click is swallowed: the mark is put back to 3 and no command goes out.
  if (play && SkinCheck_GetState(play) == 3) {
    SkinCtrl_SetCheck(play, 3);
    return;
  }
  const int selected = GetSelectedCell();
  const int state = selected >= 0 ? m_model.Cell(selected).state : 0;
  // Converts every cell in one state to another, not just the selected one. The pause toggle is
  // touched only for cells the grid really has, while the model always covers kMaxCells.
  auto move = [this](int from, int to, int toggle) {
    for (int i = 0; i < kMaxCells; ++i) {
      if (m_model.Cell(i).state != from) continue;
      m_model.Cell(i).state = to;
      if (HasGrid() && m_grid.GetCell(i)) m_grid.SetCellPauseState(i, toggle);
    }
  };
  // With states 2, 4, 2 and the first cell selected, one pause goes to all windows and the states
  // become 4, 4, 4.
  if (state == 4 || state == 2) {
    SendPause(PLAY_WND_KEY_ALL, state == 2 ? 1 : 0);
    if (state == 4) move(4, 2, 0);
    else move(2, 4, 1);
    SetPlayButtonLookOfSelected();
    return;
  }
  // StreamAgain puts these cells into state 1, so the state changes at the end of this method pass
  // them by.
  for (int i = 0; i < kMaxCells; ++i)
    if (m_model.Cell(i).state == 3) StreamAgain(i);
  // A checked button means pause, an unchecked one resume. If the control is missing, the value is
  // false and the page resumes.
  const bool checked = play && SkinCtrl_GetCheck(play);
  if (play) SkinCtrl_SetCheck(play, checked ? 1 : 0);
  SendPause(PLAY_WND_KEY_ALL, checked ? 1 : 0);
  if (checked) move(2, 4, 1);
  else move(4, 2, 0);
}

// Type 0 pauses the cell and any other type resumes it. A cell that is not playing gets no
// command, only a text in the cell and an error in the log.
void CPlayBackMainWnd::Fun_OnPauseOne(int cell, int type, int /*speedStep*/) {
  cell = ResolveCell(cell);
  if (cell < 0) return;
  if (!m_grid.IsCellPlaying(cell)) {
    const std::string text = playback_text::Format("窗口%d回放启停，该窗口未播放", cell);
    m_grid.SetCellText(cell, Gbk(text));
    mirrel_write(MIRREL_ERROR, "MainUI", "<%d>\t<%s>,%s", __LINE__, "CPlayBackMainWnd::Fun_OnPauseOne",
                 Gbk(text).c_str());
    return;
  }
  PauseCell(cell, type == 0, true);
}

// Sets the new state without looking at the old one. The setToggle flag says whether the cell's
// own pause toggle must follow: Fun_OnPauseOne passes true, while codes 12 and 13 of OnBarCode
// pass false.
void CPlayBackMainWnd::PauseCell(int cell, bool pause, bool setToggle) {
  if (!PlayBackPageModel::IsCell(cell)) return;
  SendPause(PlaybackWndKey(cell), pause ? 1 : 0);
  m_model.Cell(cell).state = pause ? 4 : 2;
  if (setToggle && HasGrid()) m_grid.SetCellPauseState(cell, pause ? 1 : 0);
  // The page's button changes only when the counted cells agree. With three playing and one paused
  // it stays as it is; once all four are paused the counts are 0 and 4 and it takes look 4.
  int playing = 0, paused = 0;
  m_model.CountPlaying(playing, paused);
  if (playing > 0 && paused == 0) SetPlayButtonLook(2);
  else if (paused > 0 && playing == 0) SetPlayButtonLook(4);
}

// The speed command goes to this cell's window alone, yet the index is stored in the model for the
// page, so the next relative change by hot key starts from it.
void CPlayBackMainWnd::SetSpeedByIndex(int cell, int /*kind*/, int speedStep) {
  cell = ResolveCell(cell);
  if (cell < 0) return;
  if (!m_grid.IsCellPlaying(cell)) {
    const std::string text = playback_text::Format("窗口%d倍速，该窗口未播放", cell);
    m_grid.SetCellText(cell, Gbk(text));
    mirrel_write(MIRREL_ERROR, "MainUI", "<%d>\t<%s>,%s", __LINE__, "CPlayBackMainWnd::SetSpeedByIndex",
                 Gbk(text).c_str());
    return;
  }
  m_model.SetSpeedIndex(speedStep);
  SendSpeed(PlaybackWndKey(cell), m_model.SpeedIndex());
  if (CSkinCtrl* text = Find("StaticCurSpeed"))
    SetCtrlText(text, PlayBackPageModel::SpeedText(m_model.SpeedIndex()));
}

// The radio marks, the command and the text all read the index back from the model instead of
// using the argument, so they agree on the value the model holds.
void CPlayBackMainWnd::SetPageSpeed(int index) {
  m_model.SetSpeedIndex(index);
  for (int i = 0; i < PlayBackPageModel::kSpeedCount; ++i)
    if (CSkinCtrl* button = Find(PlayBackPageModel::SpeedButton(i)))
      SkinRadio_SetCheck(button, i == m_model.SpeedIndex() ? 1 : 0);
  SendSpeed(PLAY_WND_KEY_ALL, m_model.SpeedIndex());
  if (CSkinCtrl* text = Find("StaticCurSpeed"))
    SetCtrlText(text, PlayBackPageModel::SpeedText(m_model.SpeedIndex()));
}

// The box works in reverse: unchecked means synchronous, checked means asynchronous. Without the
// control the page falls to asynchronous.
void CPlayBackMainWnd::ApplyPlayMode() {
  CSkinCtrl* mode = Find("CheckBoxPlayBackMode");
  const int sync = mode && !SkinCtrl_GetCheck(mode) ? 1 : 0;
  if (mode) SetCtrlText(mode, Gbk(sync ? "同步播放" : "异步播放").c_str());
  m_model.SetSyncFlag(sync);
  SYNC_PLAY_GROUP group;
  group.active = sync;
  SendSyncGroup(group);
  // On leaving the synchronous mode all windows are told to resume, which matches the change of
  // state 4 to 2 just below.
  if (!sync) SendPause(PLAY_WND_KEY_ALL, 0);
  for (int i = 0; i < kMaxCells; ++i)
    if (m_model.Cell(i).state == 4) m_model.Cell(i).state = 2;
  if (HasGrid()) m_grid.SetCellPauseState(-1, 0);
  m_timeBar.SetSyncMode(sync);
  // Must come after the states are reset, because the button's look is taken from the selected
  // cell's state.
  SetPlayButtonLookOfSelected();
}

// Steps back by the configured seek time. A local file gets a new position; a streamed cell gets
// either the bare step (kind 1) or an absolute time (kind 2). With a step of 10 and a current time
// of 1000, kind 1 sends 10 and kind 2 sends 990.
void CPlayBackMainWnd::OnSeekPre(int cell, int kind) {
  if (!PlayBackPageModel::IsCell(cell)) return;
  const int step = CClientConfigMgr::GetInstance()->GetPBSeekTime();
  const PLAYBACK_CELL_STATE& c = m_model.Cell(cell);
  if (c.localFile) {
    // The times are unsigned, so the comparison comes before the subtraction: position 40 with
    // step 10 gives 30, but position 5 gives 0 instead of wrapping to a huge value.
    const uint32_t now = m_timeBar.GetTrackTime(cell);
    SeekLocalFile(now < static_cast<uint32_t>(step) ? 0 : now - static_cast<uint32_t>(step), cell);
    return;
  }
  int value = step;
  if (kind == 2) {
    // In the synchronous mode the cells share one time, so the bar's common time is used in place
    // of the cell's track time.
    const uint32_t now = m_model.SyncFlag() ? m_timeBar.GetSyncTime() : m_timeBar.GetTrackTime(cell);
    value = static_cast<int>(now) - step;
  }
  // Only a playing or paused cell is sent the seek; in other states just the time bar is marked.
  if (c.state == 2 || c.state == 4) {
    mirrel_write(MIRREL_INFO, "MainUI", "<%d>\t<%s>,OnSeekPre PreTime: %d, AbsTime: %d", __LINE__,
                 "CPlayBackMainWnd::OnSeekPre", step, value);
    SendSeek(PlaybackWndKey(cell), value, kind);
  }
  m_timeBar.MarkUserSeek();
}

// Seeks to an absolute time, for streamed playback only; local files go through SeekLocalFile. A
// seek still pending for the cell is dropped first, as this one replaces it.
void CPlayBackMainWnd::SeekTo(uint32_t time, int cell) {
  if (PlayBackPageModel::IsCell(cell)) m_model.Cell(cell).pendingSeek = 0;
  auto seekable = [this](int i) {
    const PLAYBACK_CELL_STATE& c = m_model.Cell(i);
    return (c.state == 2 || c.state == 4) && !c.localFile;
  };
  // Here the cell argument no longer matters: each playing or paused streamed cell is sent the
  // same time, which keeps them together.
  if (m_model.SyncFlag()) {
    for (int i = 0; i < kMaxCells; ++i) {
      if (!seekable(i)) continue;
      SendSeek(PlaybackWndKey(i), static_cast<int>(time), 2);
      if (m_nLayoutKey == 3) ::PostMessageA(MainDialog(), 11061, time, static_cast<LPARAM>(-1));
    }
    return;
  }
  if (!PlayBackPageModel::IsCell(cell) || m_model.Cell(cell).localFile) return;
  if (seekable(cell)) SendSeek(PlaybackWndKey(cell), static_cast<int>(time), 2);
  if (m_nLayoutKey == 3) ::PostMessageA(MainDialog(), 11061, time, static_cast<LPARAM>(-1));
}

// The position is an offset in the file and not a clock time, hence mode 0. Cells that do not hold
// a local file are ignored.
void CPlayBackMainWnd::SeekLocalFile(uint32_t position, int cell) {
  if (PlayBackPageModel::IsCell(cell) && m_model.Cell(cell).localFile)
    SendSeek(PlaybackWndKey(cell), static_cast<int>(position), 0);
}

// Stepping needs paused cells, so playing ones are paused first and then each paused cell gets its
// own step command. States 2, 4, 3 become 4, 4, 3, which takes one pause command and two step
// commands.
void CPlayBackMainWnd::FrameStep(bool forward) {
  bool paused = false;
  for (int i = 0; i < kMaxCells; ++i) {
    if (m_model.Cell(i).state != 2) continue;
    m_model.Cell(i).state = 4;
    if (HasGrid() && m_grid.GetCell(i)) m_grid.SetCellPauseState(i, 1);
    // The pause addresses all windows, so it is sent once, at the first playing cell found.
    if (!paused) {
      SendPause(PLAY_WND_KEY_ALL, 1);
      SetPlayButtonLook(4);
      paused = true;
    }
  }
  // A separate loop, so that the pause has gone out before the first step and cells paused earlier
  // are stepped too.
  for (int i = 0; i < kMaxCells; ++i) {
    if (m_model.Cell(i).state != 4) continue;
    FRAME_STEP_PARAM step;
    step.windowKey = PlaybackWndKey(i);
    step.source = 1;
    step.step = forward ? 1 : 0;
    step.secondVideoWnd = HasGrid() ? m_grid.CreateSubPlayWnd(i) : 0;
    CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_FRAME_STEP, &step, sizeof step);
  }
}

// Asks for the stream again from the time the bar shows. The cell goes to state 1, in which
// OnSeekPre and SeekTo send it no seek, and the model is updated even when there is no grid to
// show the text.
void CPlayBackMainWnd::StreamAgain(int cell) {
  if (!PlayBackPageModel::IsCell(cell)) return;
  const uint32_t value = m_model.SyncFlag() ? m_timeBar.GetSyncTime() : m_timeBar.GetTrackTime(cell);
  PLAY_WND_HANDLE_PARAM stream{PlaybackWndKey(cell), value};
  CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_PLAYBACK_STREAM, &stream, sizeof stream);
  m_model.Cell(cell).state = 1;
  if (!HasGrid()) return;
  m_grid.SetCellText(cell, Gbk("开始回放，正在回放取流..."));
  m_grid.SetCellPlaying(cell, 1, 0);
}

// The split needs the camera's gateway address: cameras of a "vms" server
// carry none and are not split.
void CPlayBackMainWnd::SplitFour(int cell) {
  if (!PlayBackPageModel::IsCell(cell) || !HasGrid()) return;
  int64_t begin = 0, end = 0;
  GetCellTrackRange(cell, begin, end);
  if (begin == 0 || end == 0) return;
  // The camera and the track range are read before StopPlayBack, and the same copy then serves all
  // four cells.
  TASK_BEGIN_INFO camera;
  m_grid.GetCellInfo(cell, camera);
  // The checks come before anything is stopped, so a camera that cannot be split leaves the
  // running playback untouched.
  if (!camera.valid || !camera.indexCode[0] || !camera.decoderTag[0] || !camera.platformAddress[0]) return;
  StopPlayBack(-1, 1);
  CSkinCtrl* mode = Find("CheckBoxPlayBackMode");
  // The four cells show different stretches of time, so they cannot share one clock; an unchecked
  // box, meaning synchronous, is switched over first.
  if (mode && !SkinCtrl_GetCheck(mode)) {
    SkinCtrl_SetCheck(mode, 1);
    ApplyPlayMode();
  }
  // SendMessage waits until the layout has been handled; a posted message would let the starts
  // below run against the old grid.
  if (m_grid.GetCellCount() != 4) SendMessage(kLayoutChosen, 1, 0);
  // Each cell takes one begin and end pair out of the cell's track range.
  const auto spans = PlayBackPageModel::SplitSpan(begin, end);
  for (int i = 0; i < 4; ++i) {
    m_grid.SetCellInfo(i, camera);
    Fun_PlayBackStart(camera, spans[i][0], spans[i][1], i, 0);
  }
}

// Translates the codes of a cell's bar into page actions; unknown codes do nothing. Code 10 steps
// back with kind 2, an absolute time, where the page's button uses kind 1.
void CPlayBackMainWnd::OnBarCode(int code, int cell) {
  switch (code) {
    case 4:
    case 5: {
      if (ResolveCell(cell) < 0) return;
      DIGITAL_ZOOM_PARAM zoom;
      zoom.windowKey = PlaybackWndKey(cell);
      zoom.mode = code == 4 ? 0 : 1;
      CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_DIGITAL_ZOOM, &zoom, sizeof zoom);
      return;
    }
    case 1: Snapshot(cell, false); return;
    case 2:
    case 3: ClipRecord(cell, code == 2); return;
    case 8: StopPlayBack(cell, 0); return;
    case 9: SplitFour(cell); return;
    case 10: OnSeekPre(cell, 2); return;
    case 11: StopPlayBack(cell, 1); return;
    case 12:
    case 13: PauseCell(cell, code == 12, false); return;
    case 15: StreamAgain(cell); return;
    case 16: OnGridTrack(cell, 0); return;
    case 17: AddImpact(cell); return;
    default: return;
  }
}

// Acts on the press only; without this test one stroke would run its action twice.
void CPlayBackMainWnd::ProcHotKey(int action, int released) {
  if (released) return;
  const int selected = GetSelectedCell();
  switch (action) {
    case 1: OnPlayButton(); return;
    case 2: OnSeekPre(selected, 1); return;
    case 3: FrameStep(true); return;
    case 4: FrameStep(false); return;
    // This key only enters full screen; pressed again there it does nothing.
    case 7:
      if (!IsFullScreen()) ToggleFullScreen();
      return;
    case 8: Snapshot(selected, false); return;
    case 9:
      if (selected >= 0) ClipRecord(selected, m_grid.GetCellRecordState(selected) == 0);
      return;
    // The new index is relative to the one in the model, so it also builds on a speed set through
    // SetSpeedByIndex.
    case 10: SetPageSpeed(m_model.SpeedIndex() + 1); return;
    case 11: SetPageSpeed(m_model.SpeedIndex() - 1); return;
    // Selects the next cell and wraps round: with 4 cells, 3 leads to 0, and a selection of -1
    // leads to 0 as well. The count is tested first because the remainder by zero is undefined.
    case 12: {
      const int count = m_grid.GetCellCount();
      if (count > 0) PostMessage(WM_CELL_SELECTED, static_cast<WPARAM>(m_hWnd), (selected + 1) % count);
      return;
    }
    case 13: StopPlayBack(-1, 0); return;
    default: return;
  }
}
