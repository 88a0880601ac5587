// The live cell bar's codes: each fills one worker command for the cell.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "codepage/codepage.h"
#include "core/ClientConfigMgr.h"
#include "protocol/PlayCtrlParams.h"
#include "protocol/VoiceTalkParam.h"
#include "dialogs/MyMessageBox.h"
#include "mfc/CFileDialog.h"
#include "core/TaskInfoMgr.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "live/CPlayRealMainWnd.h"

namespace {

// Set3DZoom asks for this right only when the zoom is switched on.
constexpr char kPtzRight[] = "quelt_010200";
constexpr char kTalkRight[] = "quelt_010500";

// The fixed-width fields need not end in a zero byte. strnlen stops at the width, so a 32-byte
// field with no terminator gives 32 characters and nothing past it is read.
std::string Field(const char* text, size_t width) { return std::string(text, strnlen(text, width)); }

// The record goes out as its raw bytes, so Record has to be a flat struct. A std::string member
// would send its internal pointers instead of its text.
template <typename Record>
void Send(int cmd, const Record& record) {
  CWorkProcessMgr::GetInstance()->SendCmd(1, cmd, &record, sizeof record);
}

}  // namespace

// Paired codes share one method and differ in a flag, such as 6 and 7 for digital zoom on and off.
// Some methods resolve the cell themselves, others get it resolved here, and the instant-playback
// ones take it as it comes. Codes without a case, such as 4, 5, 10 and 18, do nothing.
void CPlayRealMainWnd::OnBarCommand(int code, int cell) {
  switch (code) {
    case 1: Snapshot(cell, false); return;
    case 2: ClipRecord(cell, true); return;
    case 3: ClipRecord(cell, false); return;
    case 6: SetDigitalZoom(cell, true); return;
    case 7: SetDigitalZoom(cell, false); return;
    case 8: Set3DZoom(cell, true); return;
    case 9: Set3DZoom(cell, false); return;
    case 11: InstantPlayback(cell, true); return;
    case 12: InstantPlayback(cell, false); return;
    case 13: InstantSave(cell); return;
    case 14: InstantPause(cell, 1); return;
    case 15: InstantPause(cell, 0); return;
    case 16: FrameStep(cell, 0); return;
    case 17: FrameStep(cell, 1); return;
    case 19: StopPlayReal(ResolveCell(cell), true); return;
    // Codes 20 and 21 drop the bar's cell and pass -1, which PTZCtrl hands to ResolveCell. Action
    // 0 makes PTZCtrl check the right, and parameter -1 leaves the record's own default in place.
    case 20: PTZCtrl(8, 0, -1, -1); return;
    case 21: PTZCtrl(39, 0, -1, -1); return;
    case 22: OnGridTrack(ResolveCell(cell), false); return;
    case 23: ToWall(ResolveCell(cell), true); return;
    case 24: ToWall(ResolveCell(cell), false); return;
    case 25: AddImpact(cell); return;
    case 26: RestartCell(cell); return;
    case 27: VoiceTalk(cell, true); return;
    case 28: VoiceTalk(cell, false); return;
    default: return;
  }
}

void CPlayRealMainWnd::SetDigitalZoom(int cell, bool on) {
  cell = ResolveCell(cell);
  if (cell < 0) return;
  DIGITAL_ZOOM_PARAM zoom;
  // The worker knows a cell by its window key, not its index. OnInstantProgress undoes this
  // addition when a key comes back.
  zoom.windowKey = kFirstCellKey + cell;
  // The worker's mode is the reverse of the flag: 0 switches the zoom on and 1 switches it off.
  // Set3DZoom follows the same rule.
  zoom.mode = on ? 0 : 1;
  Send(PLAY_CMD_DIGITAL_ZOOM, zoom);
}

void CPlayRealMainWnd::Set3DZoom(int cell, bool on) {
  cell = ResolveCell(cell);
  if (cell < 0) return;
  // Only switching on needs the PTZ right, so a cell can still leave 3D zoom after the right has
  // been withdrawn.
  if (on) {
    TASK_BEGIN_INFO camera;
    m_playMultiWnd.GetCellInfo(cell, camera);
    if (!CTaskInfoMgr::GetInstance()->CheckPrivilege(Field(camera.indexCode, sizeof camera.indexCode), kPtzRight)) {
      m_playMultiWnd.SetCellBarState(cell, 4, 10, 0);
      char text[400];
      // The literal is UTF-8 and the camera name GBK, so the name is converted for the format and
      // the finished text is turned back to GBK for ShowError.
      std::snprintf(text, sizeof text, "没有监控点(%s)的云台控制权限",
                    codepage::GbkToUtf8(Field(camera.cameraName, sizeof camera.cameraName)).c_str());
      ShowError(codepage::Utf8ToGbk(text));
      return;
    }
  }
  ZOOM3D_PARAM zoom;
  zoom.windowKey = kFirstCellKey + cell;
  zoom.mode = on ? 0 : 1;
  Send(PLAY_CMD_ZOOM3D, zoom);
}

void CPlayRealMainWnd::InstantPlayback(int cell, bool start) {
  HWND videoWnd = 0;
  // The cell is not resolved here: -1 ends the call instead of standing for another cell. The
  // worker also needs the cell's video window, so without one nothing is sent.
  if (!HasGrid() || !m_playMultiWnd.GetPlayWnd(cell, videoWnd) || cell < 0 || cell >= kMaxCells) return;
  INSTANT_PLAYBACK_PARAM instant;
  instant.windowKey = kFirstCellKey + cell;
  instant.start = start ? 1 : 0;
  instant.resultWnd = m_hWnd;
  instant.videoWnd = videoWnd;
  Send(PLAY_CMD_INSTANT_PLAYBACK, instant);
}

// Pause and frame step take the bar's own cell as it comes.
void CPlayRealMainWnd::InstantPause(int cell, int paused) {
  Send(PLAY_CMD_INSTANT_PAUSE, PLAY_WND_FLAG_PARAM{kFirstCellKey + cell, paused});
}

// The position travels as an unsigned 32-bit value and is not range-checked here, so the caller
// must not pass a negative one: -1 would go out as 4294967295.
void CPlayRealMainWnd::InstantSeek(int cell, int position) {
  Send(PLAY_CMD_INSTANT_SEEK, PLAY_WND_HANDLE_PARAM{kFirstCellKey + cell, static_cast<uint32_t>(position)});
}

// The proposed name of a saved instant playback: the date and time without
// leading zeros, then the camera name (GBK).
std::string CPlayRealMainWnd::InstantSaveName(const struct tm& when, const std::string& cameraName) {
  char name[400];
  // tm_year counts from 1900 and tm_mon from 0, hence the two additions. For a camera "Gate" on 5
  // March 2024 at 09:07:02 the name is "202435972_Gate.mp4".
  std::snprintf(name, sizeof name, "%d%d%d%d%d%d_%s.mp4", when.tm_year + 1900, when.tm_mon + 1, when.tm_mday,
                when.tm_hour, when.tm_min, when.tm_sec, cameraName.c_str());
  return name;
}

void CPlayRealMainWnd::InstantSave(int cell) {
  if (cell < 0 || cell >= kMaxCells || !HasGrid()) return;
  TASK_BEGIN_INFO camera;
  m_playMultiWnd.GetCellInfo(cell, camera);
  const time_t now = std::time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  const std::string name = InstantSaveName(local, Field(camera.cameraName, sizeof camera.cameraName));
  CFileDialog dialog(FALSE, ".mp4", name.c_str(), 2099459, "MP4 (*.mp4)|*.mp4|All Files (*.*)|*.*||", this);
  // Cancelling the dialog ends the call before anything is sent or logged.
  if (dialog.DoModal() != IDOK) return;
  const std::string path = dialog.GetPathName().GetString();
  // Both lengths are in bytes and are added up. With a proposed name of 30 bytes, the longest path
  // accepted is 224.
  if (path.size() + name.size() > 254) {
    CMyMessageBox::Show(codepage::Utf8ToGbk("路径过长，无法保存！"), 0, this);
    return;
  }
  INSTANT_SAVE_PARAM save;
  save.windowKey = kFirstCellKey + cell;
  save.mainWnd = MainDialog();
  codepage::CopyField(save.filePath, path);
  Send(PLAY_CMD_INSTANT_SAVE, save);
  char content[200];
  std::snprintf(content, sizeof content, "监控点%s保存即时回放录像", Field(camera.indexCode, sizeof camera.indexCode).c_str());
  // The entry is written once the command has been handed over. It records that saving was begun,
  // not how it ended.
  PostCameraLog(camera, "开始", content, kLiveRightCode);
}

void CPlayRealMainWnd::FrameStep(int cell, int value) {
  FRAME_STEP_PARAM step;
  step.windowKey = kFirstCellKey + cell;
  step.step = value;
  Send(PLAY_CMD_FRAME_STEP, step);
}

void CPlayRealMainWnd::OnInstantProgress(WPARAM keyOrCell, LPARAM progress) {
  int cell = static_cast<int>(keyOrCell);
  // The sender may give a cell index or a window key. Values up to 24 are taken as an index,
  // anything above as a key, so 3 and kFirstCellKey + 3 both reach cell 3. This holds only while
  // kFirstCellKey is above 24.
  if (cell > 24) cell -= kFirstCellKey;
  if (cell < 0 || cell >= kMaxCells || !HasGrid()) return;
  const auto value = static_cast<uint32_t>(progress);
  // One 32-bit value packs two numbers, the first in the low half: 0x00640019 gives 25 and 100.
  // The unsigned type keeps a high half above 32767 from turning negative.
  m_playMultiWnd.SetInstantProgress(cell, static_cast<int>(value & 0xFFFF), static_cast<int>(value >> 16));
}

void CPlayRealMainWnd::AddImpact(int cell) {
  cell = ResolveCell(cell);
  if (cell < 0 || !m_playMultiWnd.IsCellPlaying(cell)) return;
  TASK_BEGIN_INFO camera;
  m_playMultiWnd.GetCellInfo(cell, camera);
  CELL_IMPACT_PARAM impact;
  impact.windowKey = kFirstCellKey + cell;
  impact.mainWnd = MainDialog();
  codepage::CopyField(impact.indexCode, Field(camera.indexCode, sizeof camera.indexCode));
  Send(PLAY_CMD_ADD_IMPACT, impact);
}

void CPlayRealMainWnd::RestartCell(int cell) {
  const int resolved = ResolveCell(cell);
  if (resolved < 0) return;
  TASK_BEGIN_INFO camera;
  m_playMultiWnd.GetCellInfo(resolved, camera);
  // The camera was read into a local record beforehand, so the start does not depend on what it
  // does to the cell. It receives the cell as the caller gave it, not the resolved one.
  Fun_PlayRealStart(camera, cell);
}

void CPlayRealMainWnd::ShowError(const std::string& gbkText) {
  // Without a handler in m_showError the text is dropped. The prefix is converted because the text
  // passed in is already GBK.
  if (m_showError) m_showError(codepage::Utf8ToGbk("\n\n错误:") + gbkText);
}

// Only one cell talks: a start in one cell stops the cell that talks first.
void CPlayRealMainWnd::VoiceTalk(int cell, bool on) {
  cell = ResolveCell(cell);
  if (cell < 0) return;
  TASK_BEGIN_INFO camera;
  m_playMultiWnd.GetCellInfo(cell, camera);
  // Unlike in Set3DZoom, the right is checked for stopping as well as for starting.
  if (!CTaskInfoMgr::GetInstance()->CheckPrivilege(Field(camera.indexCode, sizeof camera.indexCode), kTalkRight)) {
    m_playMultiWnd.SetCellTalkState(cell, 0, 0);
    char text[400];
    std::snprintf(text, sizeof text, "没有监控点(%s)的设备对讲权限",
                  codepage::GbkToUtf8(Field(camera.cameraName, sizeof camera.cameraName)).c_str());
    CMyMessageBox::Show(codepage::Utf8ToGbk(text), 0, this);
    return;
  }
  VOICE_CONFIG_INFO voice;
  CClientConfigMgr::GetInstance()->GetVoiceConfig(voice);
  VOICE_TALK_PARAM talk;
  talk.windowKey = kFirstCellKey + cell;
  talk.mainWnd = MainDialog();
  // Action 0 starts the talk and 1 stops it.
  talk.action = on ? 0 : 1;
  codepage::CopyField(talk.cameraName, Field(camera.cameraName, sizeof camera.cameraName));
  codepage::CopyField(talk.entrySubCode, Field(camera.entrySubCode, sizeof camera.entrySubCode));
  talk.voiceSetting = voice.value;
  codepage::CopyField(talk.recordFolder, Field(voice.folder, sizeof voice.folder));
  if (on) {
    m_playMultiWnd.SetCellTalkState(cell, 1, talk.entrySubCode[0] != '\0' ? 1 : 0);
    const int other = m_playMultiWnd.FindTalkingCell(cell);
    // The stop for the other cell goes out before the start at the end of the method. If cell 2
    // talks and cell 5 starts, the worker gets action 1 for cell 2, then action 0 for cell 5. The
    // stop record needs only the key and the action, and -1 means no other cell talks.
    if (other != -1) {
      m_playMultiWnd.SetCellTalkState(other, 0, 0);
      VOICE_TALK_PARAM stop;
      stop.windowKey = kFirstCellKey + other;
      stop.action = 1;
      Send(PLAY_CMD_VOICE_TALK, stop);
    }
  } else {
    m_playMultiWnd.SetCellTalkState(cell, 0, 0);
  }
  Send(PLAY_CMD_VOICE_TALK, talk);
}
