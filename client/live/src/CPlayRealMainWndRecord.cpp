// The live page's snapshots and clips: from the cell bar, and as a launch
// request asks for them through the main dialog.
#include <cstdio>
#include <cstring>

#include "codepage/codepage.h"
#include "core/ClientConfigMgr.h"
#include "core/LaunchPlatformData.h"
#include "core/PlatLogMgr.h"
#include "core/TaskInfoMgr.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "dialogs/MyMessageBox.h"
#include "live/CPlayRealMainWnd.h"
#include "live/LiveMessages.h"
#include "mirrel/mirrel.h"
#include "winapi/winbase.h"

namespace {

constexpr char kClipRight[] = "quelt_010400";
constexpr DWORD kShortestClipMs = 5000;

std::string Field(const char* text, size_t width) { return std::string(text, strnlen(text, width)); }

std::string CellText(const char* utf8Format, int cell) {
  char text[128];
  std::snprintf(text, sizeof text, utf8Format, cell);
  return codepage::Utf8ToGbk(text);
}

}  // namespace

int CPlayRealMainWnd::ResolveCell(int cell) {
  HWND videoWnd = 0;
  if (!HasGrid() || !m_playMultiWnd.GetPlayWnd(cell, videoWnd) || cell < 0 || cell >= kMaxCells) return -1;
  return cell;
}

// The saved parent: in full screen the page's parent is the host.
HWND CPlayRealMainWnd::MainDialog() const {
  return m_fullScreen.SavedParent() != 0 ? m_fullScreen.SavedParent() : ::GetParent(m_hWnd);
}

void CPlayRealMainWnd::Snapshot(int cell, bool series) {
  cell = ResolveCell(cell);
  if (cell < 0 || !m_playMultiWnd.IsCellPlaying(cell)) return;
  SNAP_CONFIG_INFO config;
  CClientConfigMgr::GetInstance()->GetSnapConfig(config);
  SNAPSHOT_PARAM snapshot;
  snapshot.pictureFormat = config.pictureFormat == 1 ? 1 : 0;
  codepage::CopyField(snapshot.folder, Field(config.pictureFolder, sizeof config.pictureFolder));
  if (series) {
    snapshot.pictureCount = config.pictureCount;
    snapshot.interval = config.pictureInterval;
    snapshot.frameSetting = config.pictureFrame != 0 ? 1 : 0;
  }
  SendSnapshot(cell, snapshot);
}

void CPlayRealMainWnd::Fun_OnSnapBtnClick(const SNAPSHOT_PARAM& request) {
  const int cell = ResolveCell(request.windowKey);
  if (cell < 0 || !m_playMultiWnd.IsCellPlaying(cell)) {
    RefuseIdleCell("窗口%d抓图，该窗口未播放", request.windowKey, "CPlayRealMainWnd::Fun_OnSnapBtnClick");
    return;
  }
  SNAPSHOT_PARAM snapshot;
  snapshot.pictureFormat = request.pictureFormat;
  codepage::CopyField(snapshot.folder, Field(request.folder, sizeof request.folder));
  codepage::CopyField(snapshot.fileName, Field(request.fileName, sizeof request.fileName));
  snapshot.useFileName = 1;
  SendSnapshot(cell, snapshot);
}

void CPlayRealMainWnd::RefuseIdleCell(const char* utf8Format, int cell, const char* function) {
  const std::string text = CellText(utf8Format, cell);
  if (cell >= 0 && cell < kMaxCells && HasGrid()) m_playMultiWnd.SetCellText(cell, text);
  mirrel_write(MIRREL_ERROR, "MainUI", "<%d>\t<%s>,%s", __LINE__, function, text.c_str());
}

// Fills the camera fields and the result window and sends the record.
void CPlayRealMainWnd::SendSnapshot(int cell, SNAPSHOT_PARAM& snapshot) {
  TASK_BEGIN_INFO camera;
  m_playMultiWnd.GetCellInfo(cell, camera);
  snapshot.windowKey = kFirstCellKey + cell;
  snapshot.resultWindow = MainDialog();
  snapshot.quality = 100;
  codepage::CopyField(snapshot.cameraName, Field(camera.cameraName, sizeof camera.cameraName));
  codepage::CopyField(snapshot.decoderTag, Field(camera.decoderTag, sizeof camera.decoderTag));
  CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_SNAPSHOT, &snapshot, sizeof snapshot);
  char content[160];
  std::snprintf(content, sizeof content, "预览监控点%s抓取图片%d张", Field(camera.indexCode, sizeof camera.indexCode).c_str(),
                snapshot.pictureCount);
  PostCameraLog(camera, "开始", content, kLiveRightCode);
}

void CPlayRealMainWnd::ClipRecord(int cell, bool start) {
  SNAP_CONFIG_INFO config;
  CClientConfigMgr::GetInstance()->GetSnapConfig(config);
  CLIP_RECORD_PARAM clip;
  codepage::CopyField(clip.folder, Field(config.recordFolder, sizeof config.recordFolder));
  SendClip(ResolveCell(cell), start, clip);
}

void CPlayRealMainWnd::Fun_OnRecordBtnClick(const CLIP_RECORD_PARAM& request) {
  const int cell = ResolveCell(request.windowKey);
  if (cell < 0 || !m_playMultiWnd.IsCellPlaying(cell)) {
    RefuseIdleCell("窗口%d录像，该窗口未播放", request.windowKey, "CPlayRealMainWnd::Fun_OnRecordBtnClick");
    return;
  }
  CLIP_RECORD_PARAM clip;
  codepage::CopyField(clip.folder, Field(request.folder, sizeof request.folder));
  codepage::CopyField(clip.fileName, Field(request.fileName, sizeof request.fileName));
  clip.useFileName = 1;
  SendClip(cell, request.action == 0, clip);
}

// `clip` holds the start's folder and name; a stop sends neither.
void CPlayRealMainWnd::SendClip(int cell, bool start, CLIP_RECORD_PARAM& clip) {
  if (cell < 0) return;
  TASK_BEGIN_INFO camera;
  m_playMultiWnd.GetCellInfo(cell, camera);
  const std::string code = Field(camera.indexCode, sizeof camera.indexCode);
  if (!CTaskInfoMgr::GetInstance()->CheckPrivilege(code, kClipRight)) {
    m_playMultiWnd.SetCellRecordState(cell, 0);
    char text[400];
    std::snprintf(text, sizeof text, "没有监控点(%s)的保存录像权限",
                  codepage::GbkToUtf8(Field(camera.cameraName, sizeof camera.cameraName)).c_str());
    CMyMessageBox::Show(codepage::Utf8ToGbk(text), 0, this);
    return;
  }
  clip.windowKey = kFirstCellKey + cell;
  clip.resultWindow = MainDialog();
  if (start) {
    SNAP_CONFIG_INFO config;
    CClientConfigMgr::GetInstance()->GetSnapConfig(config);
    clip.action = 0;
    clip.maxFileSize = static_cast<int32_t>(config.recordPacketSize);
    codepage::CopyField(clip.cameraName, Field(camera.cameraName, sizeof camera.cameraName));
    m_dwClipStartTick = GetTickCount();
  } else {
    if (GetTickCount() - m_dwClipStartTick < kShortestClipMs) {
      CMyMessageBox::Show(codepage::Utf8ToGbk("抓录时间不能小于5秒"), 0, this);
      m_playMultiWnd.SetCellRecordState(cell, 1);
      return;
    }
    clip = CLIP_RECORD_PARAM();
    clip.windowKey = kFirstCellKey + cell;
    clip.resultWindow = MainDialog();
    clip.action = 1;
  }
  m_playMultiWnd.SetCellRecordState(cell, start ? 1 : 0);
  CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_CLIP_RECORD, &clip, sizeof clip);
  char content[160];
  std::snprintf(content, sizeof content, start ? "预览监控点%s开始截取录像" : "预览监控点%s停止截取录像", code.c_str());
  PostCameraLog(camera, start ? "开始" : "停止", content, kClipRight);
  OnCloseHighLight(cell);
  SendMessage(WM_GIS_HIGHLIGHT_ALL, static_cast<WPARAM>(m_nLayoutKey), 0);
}
