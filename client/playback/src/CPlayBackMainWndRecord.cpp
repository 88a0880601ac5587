// The playback page's snapshots and clips: from the toolbar, the cell bars
// and hot keys, and as a launch request asks for them through the main
// dialog.
#include "codepage/codepage.h"
#include "core/ClientConfigMgr.h"
#include "core/TaskInfoMgr.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "dialogs/MyMessageBox.h"
#include "live/CameraPlatLog.h"
#include "mirrel/mirrel.h"
#include "playback/CPlayBackMainWnd.h"
#include "playback/PlayBackText.h"
#include "winapi/winbase.h"

using playback_text::Field;
using playback_text::FormatTime;
using playback_text::Gbk;

namespace {

// Both the start and the stop of a clip are checked against this right in SendClip, which also
// hands it to the log call.
constexpr char kClipRight[] = "vaz_010400";
// A stop is refused while fewer than 5000 ms have passed since the start tick; at exactly 5000 it
// goes through.
constexpr DWORD kShortestClipMs = 5000;

}  // namespace

// Takes the cell number as the caller asked for it, which may lie outside the grid. The text goes
// into the cell when the number is valid and the grid exists, while the log line is written either
// way. The function name is passed in because __LINE__ always points into this helper.
void CPlayBackMainWnd::RefuseIdleCell(const char* utf8Format, int cell, const char* function) {
  const std::string text = Gbk(playback_text::Format(utf8Format, cell));
  if (PlayBackPageModel::IsCell(cell) && HasGrid()) m_grid.SetCellText(cell, text);
  mirrel_write(MIRREL_ERROR, "MainUI", "<%d>\t<%s>,%s", __LINE__, function, text.c_str());
}

// An idle cell ends this silently, while Fun_OnSnapBtnClick reports it. Without series, the count,
// interval and frame setting keep the defaults of SNAPSHOT_PARAM.
void CPlayBackMainWnd::Snapshot(int cell, bool series) {
  cell = ResolveCell(cell);
  if (cell < 0 || !m_grid.IsCellPlaying(cell)) return;
  SNAP_CONFIG_INFO config;
  CClientConfigMgr::GetInstance()->GetSnapConfig(config);
  SNAPSHOT_PARAM snapshot;
  snapshot.pictureFormat = config.pictureFormat == 1 ? 1 : 0;
  codepage::CopyField(snapshot.folder, Field(config.pictureFolder));
  if (series) {
    snapshot.pictureCount = config.pictureCount;
    snapshot.interval = config.pictureInterval;
    snapshot.frameSetting = config.pictureFrame != 0 ? 1 : 0;
  }
  SendSnapshot(cell, snapshot);
}

// Takes the format, folder and file name from the request. The window key, result window, quality
// and camera fields are filled in by SendSnapshot, so values the request holds for them are not
// passed on.
void CPlayBackMainWnd::Fun_OnSnapBtnClick(const SNAPSHOT_PARAM& request) {
  const int cell = ResolveCell(request.windowKey);
  if (cell < 0 || !m_grid.IsCellPlaying(cell)) {
    RefuseIdleCell("窗口%d抓图，该窗口未播放", request.windowKey, "CPlayBackMainWnd::Fun_OnSnapBtnClick");
    return;
  }
  SNAPSHOT_PARAM snapshot;
  snapshot.pictureFormat = request.pictureFormat;
  codepage::CopyField(snapshot.folder, Field(request.folder));
  codepage::CopyField(snapshot.fileName, Field(request.fileName));
  snapshot.useFileName = 1;
  SendSnapshot(cell, snapshot);
}

// The shared end of both snapshot paths. It does not test the cell again, so callers must have
// resolved it and found it playing. The caller's structure is completed in place before it is
// sent.
void CPlayBackMainWnd::SendSnapshot(int cell, SNAPSHOT_PARAM& snapshot) {
  TASK_BEGIN_INFO camera;
  m_grid.GetCellInfo(cell, camera);
  snapshot.windowKey = PlaybackWndKey(cell);
  snapshot.resultWindow = MainDialog();
  snapshot.quality = 100;
  codepage::CopyField(snapshot.cameraName, Field(camera.cameraName));
  codepage::CopyField(snapshot.decoderTag, Field(camera.decoderTag));
  CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_SNAPSHOT, &snapshot, sizeof snapshot);
  PostCameraPlatLog(camera, "开始",
                    playback_text::Format("回放监控点%s抓取图片%d张%s", Field(camera.indexCode).c_str(),
                                          snapshot.pictureCount, FormatTime(m_model.Cell(cell).currentTime).c_str()),
                    kQueryRight);
}

// The folder comes from the configuration and no file name is set, whereas Fun_OnRecordBtnClick
// passes a name and sets useFileName.
void CPlayBackMainWnd::ClipRecord(int cell, bool start) {
  cell = ResolveCell(cell);
  if (cell < 0 || !m_grid.IsCellPlaying(cell)) return;
  SNAP_CONFIG_INFO config;
  CClientConfigMgr::GetInstance()->GetSnapConfig(config);
  CLIP_RECORD_PARAM clip;
  codepage::CopyField(clip.folder, Field(config.recordFolder));
  SendClip(cell, start, clip);
}

void CPlayBackMainWnd::Fun_OnRecordBtnClick(const CLIP_RECORD_PARAM& request) {
  const int cell = ResolveCell(request.windowKey);
  if (cell < 0 || !m_grid.IsCellPlaying(cell)) {
    RefuseIdleCell("窗口%d录像，该窗口未播放", request.windowKey, "CPlayBackMainWnd::Fun_OnRecordBtnClick");
    return;
  }
  CLIP_RECORD_PARAM clip;
  codepage::CopyField(clip.folder, Field(request.folder));
  codepage::CopyField(clip.fileName, Field(request.fileName));
  clip.useFileName = 1;
  // Action 0 asks for a start; every other value is taken as a stop.
  SendClip(cell, request.action == 0, clip);
}

// `clip` holds the start's folder and name; a stop sends neither.
void CPlayBackMainWnd::SendClip(int cell, bool start, CLIP_RECORD_PARAM& clip) {
  TASK_BEGIN_INFO camera;
  m_grid.GetCellInfo(cell, camera);
  const std::string code = Field(camera.indexCode);
  // Without the right no command is sent, and the cell's record state is put to 0 before the
  // message box opens.
  if (!CTaskInfoMgr::GetInstance()->CheckPrivilege(code, kClipRight)) {
    m_grid.SetCellRecordState(cell, 0);
    CMyMessageBox::Show(Gbk(playback_text::Format("没有监控点(%s)的保存录像权限",
                                                  codepage::GbkToUtf8(Field(camera.cameraName)).c_str())),
                        0, this);
    return;
  }
  if (start) {
    SNAP_CONFIG_INFO config;
    CClientConfigMgr::GetInstance()->GetSnapConfig(config);
    clip.action = 0;
    clip.maxFileSize = static_cast<int32_t>(config.recordPacketSize);
    codepage::CopyField(clip.cameraName, Field(camera.cameraName));
    m_dwClipStartTick = GetTickCount();
  } else {
    // The unsigned difference stays right when the tick counter wraps: a start at 0xFFFFFF00 and a
    // stop at 0x100 give 512 ms. On refusal the cell's state is put back to 1, since the clip goes
    // on.
    if (GetTickCount() - m_dwClipStartTick < kShortestClipMs) {
      m_grid.SetCellRecordState(cell, 1);
      CMyMessageBox::Show(Gbk("抓录时间不能小于5秒"), 0, this);
      return;
    }
    // The reset drops what the caller filled in, so it must come before the action here and the
    // window fields below.
    clip = CLIP_RECORD_PARAM();
    clip.action = 1;
  }
  clip.windowKey = PlaybackWndKey(cell);
  clip.resultWindow = MainDialog();
  m_grid.SetCellRecordState(cell, start ? 1 : 0);
  CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_CLIP_RECORD, &clip, sizeof clip);
  PostCameraPlatLog(camera, start ? "开始" : "停止",
                    playback_text::Format(start ? "回放监控点%s开始截取录像%s" : "回放监控点%s停止截取录像%s",
                                          code.c_str(), FormatTime(m_model.Cell(cell).currentTime).c_str()),
                    kClipRight);
}
