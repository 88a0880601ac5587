// Sending a live cell to a video-wall window through the wall plug-in's
// binding, and the map that keeps one cell per wall window.
#include <cstdio>
#include <cstring>

#include "core/TvwallManage.h"
#include "live/CPlayRealMainWnd.h"

namespace {

constexpr int kWallLiveCode = 10;

}  // namespace

// The cell's slot in m_wallParams ties start and stop together: the wallWindowId read from it
// after ShowWndUI keys the map, and stopping passes the same slot and erases by the same id.
void CPlayRealMainWnd::ToWall(int cell, bool on) {
  if (!HasGrid() || cell < 0 || cell >= kMaxCells) return;
  TASK_BEGIN_INFO camera;
  m_playMultiWnd.GetCellInfo(cell, camera);
  const std::string code(camera.indexCode, strnlen(camera.indexCode, sizeof camera.indexCode));
  CTvwallManage* wall = CTvwallManage::GetInstance();
  int toggle = 0;
  bool succeeded = false;
  if (on) {
    wall->Init();
    wall->SetText(code);
    RECT area{0, 0, 800, 600};
    succeeded = wall->ShowWndUI(MainDialog(), &area, &m_wallParams[cell]) == 0;
    if (succeeded) AddWallCell(m_wallParams[cell].wallWindowId, cell);
    // The toggle follows the state that now holds, not the request: a failed start leaves 0, a
    // failed stop leaves 1.
    toggle = succeeded ? 1 : 0;
  } else {
    succeeded = wall->StopRealPlay(m_wallParams[cell]) == 0;
    if (succeeded) RemoveWallCell(m_wallParams[cell].wallWindowId);
    toggle = succeeded ? 0 : 1;
  }
  char content[160];
  std::snprintf(content, sizeof content, on ? (succeeded ? "监控点%s开始上墙成功" : "监控点%s开始上墙失败")
                                            : (succeeded ? "监控点%s停止上墙成功" : "监控点%s停止上墙失败"),
                code.c_str());
  // The record carries the result its content reports.
  PostCameraLog(camera, on ? "开始" : "停止", content, kLiveRightCode, succeeded ? 0 : 1);
  m_playMultiWnd.SetCellBarState(cell, kWallLiveCode, 10, toggle);
}

// If window 3 held cell 2 and now gets cell 5, cell 2's bar goes to 0 and 3 maps to 5. Sending the
// same cell again also clears its bar here, and ToWall then sets it back to 1.
void CPlayRealMainWnd::AddWallCell(int wallWindowId, int cell) {
  const auto shown = m_wallMap.find(wallWindowId);
  if (shown != m_wallMap.end()) {
    if (HasGrid()) m_playMultiWnd.SetCellBarState(shown->second, kWallLiveCode, 10, 0);
    m_wallMap.erase(shown);
  }
  m_wallMap[wallWindowId] = cell;
}

void CPlayRealMainWnd::RemoveWallCell(int wallWindowId) { m_wallMap.erase(wallWindowId); }

// Gives -1 for a window without a cell, since 0 is a valid cell.
int CPlayRealMainWnd::WallCellOf(int wallWindowId) const {
  const auto it = m_wallMap.find(wallWindowId);
  return it == m_wallMap.end() ? -1 : it->second;
}
