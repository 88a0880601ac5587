// The resume file the page leaves behind when it ends with cells playing.
#include <ctime>

#include "core/ClientConfigMgr.h"
#include "core/LaunchPlatformData.h"
#include "core/ReplayFileInfo.h"
#include "playback/CPlayBackMainWnd.h"

// Nothing is written when no cell is to resume: the reader would only find
// an empty file to offer.
void CPlayBackMainWnd::WriteReplayFile(const std::string& folder) {
  if (!HasGrid()) return;
  REPLAY_FILE_INFO replay;
  replay.writeTime = static_cast<int32_t>(std::time(nullptr));
  FillReplaySession(replay.session, GetLaunchPlatformData());
  for (int i = 0; i < kMaxCells; ++i) {
    if (!m_grid.GetCell(i) || !m_grid.IsCellPlaying(i)) continue;
    TASK_BEGIN_INFO camera;
    m_grid.GetCellInfo(i, camera);
    uint32_t begin = 0, end = 0;
    m_timeBar.GetTrackRange(i, begin, end);
    if (begin == 0 || end == 0 || !camera.valid) continue;
    REPLAY_CELL_ENTRY& entry = replay.entries[i];
    entry.cell = i;
    entry.begin = static_cast<int32_t>(begin);
    entry.end = static_cast<int32_t>(end);
    entry.playbackCellMode = static_cast<int32_t>(m_timeBar.GetTrackTime(i));
    entry.camera = camera;
    replay.windowCount = m_grid.GetCellCount();
  }
  if (replay.windowCount <= 0) return;
  ::WriteReplayFile(folder + kReplayFileName, replay);
}
