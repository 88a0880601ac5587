/*
 * Takes the worker's commands and hands each to the live window or playback cell it concerns.
 * Dispatch offers a command to the playback handlers first, then deals with those that touch
 * several windows, and last looks up the one live window whose key opens the record. Most handlers
 * copy the record and post a closure, because the cell runs it later, when the sender's buffer may
 * be gone. A true result therefore means the command was accepted, not that it succeeded. The maps
 * are used without a lock, so these methods rely on being called from one thread.
 */
#include "CLiveView.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "FileClaim.h"
#include "WorkerResults.h"
#include "codepage/codepage.h"
#include "protocol/ClipRecordParam.h"
#include "protocol/PlaybackStartInfo.h"
#include "protocol/PlayCtrlParams.h"
#include "protocol/PtzCtrlParam.h"
#include "protocol/RealPlayStartInfo.h"
#include "protocol/SnapshotParam.h"
#include "protocol/WorkCmd.h"
#include "protocol/WorkResultMsg.h"
#include "mirrel/mirrel.h"

// __VA_OPT__ adds the comma only when there are arguments, so a message without them still
// compiles.
#define LIVE_LOG(level, fmt, ...) \
  mirrel_write(level, "Vellicor", "<%d>\t<%s>," fmt, __LINE__, "CLiveView" __VA_OPT__(, ) __VA_ARGS__)

namespace {

int32_t Now() { return static_cast<int32_t>(std::time(nullptr)); }

// Playback keys are 100 + the cell's index.
constexpr int kFirstPlaybackKey = 100;

// A snapshot request: the first picture's path, its record so far, and the series.
struct SnapSeries {
  std::string path;
  SNAP_FILE_INFO file;
  bool bmp;
  int count;
  int interval;  // ms
  HWND result;
};

// The pictures of a series, each reported with the camera of the cell; on
// the cell's thread. capture(path, width, height) writes one picture.
void TakeSeries(const SnapSeries& series, int key, const std::string& indexCode,
                const std::function<bool(const std::string&, int&, int&)>& capture) {
  // Picture i of a series is "<stem>_<i>.<ending>" from the second on; a
  // name another picture holds already moves it on to the next number.
  int next = 0;
  // A series ends at its first failure; pictures already reported stay reported.
  for (int i = 0; i < series.count; ++i) {
    // The series is spaced by the interval the user chose.
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(series.interval));
    // The claim may land on a later number than asked for. If next is 1 and number 1 is taken, it
    // can return index 2; the following picture then starts looking at 3 instead of trying 1 and 2
    // again.
    const CLAIMED_FILE claimed = ClaimFreeFile(series.path, next);
    if (claimed.path.empty()) {
      LIVE_LOG(5, "Cell %d: no free file name for %s", key, series.path.c_str());
      return;
    }
    next = claimed.index + 1;
    const std::string& picture = claimed.path;
    int width = 0, height = 0;
    if (!capture(picture, width, height)) {
      // Removes whatever the claim or the failed capture left under this name, since no result
      // will be sent for it.
      std::remove(picture.c_str());
      LIVE_LOG(5, "Cell %d: no picture for %s", key, picture.c_str());
      return;
    }
    // Each picture fills its own copy, so the shared series record keeps the folder and the other
    // fields as they were requested.
    SNAP_FILE_INFO info = series.file;
    codepage::CopyField(info.fileName, FileNameOf(picture));
    codepage::CopyField(info.camera, indexCode);
    info.beginTime = info.endTime = Now();
    SendCopyData(series.result, PLAY_COPYDATA_SNAPFILE, &info, sizeof info);
  }
}

}  // namespace

// Downloads, live cells and playback cells all hold a reference to m_plugins, so they are
// destroyed while the plug-in set still exists. Destroying a live cell ends its thread, which
// means nothing it still had queued can reach this object afterwards.
CLiveView::~CLiveView() {
  m_downloads.clear();
  m_cells.clear();
  m_playback.clear();
}

// The old task of the row is destroyed before the new one is built. A plain assignment would build
// the new task first, and for a moment both would exist for the same row.
void CLiveView::Download(const RECORD_DOWNLOAD_INFO& info, const std::string& path) {
  m_downloads.erase(info.rowId);
  m_downloads[info.rowId] = std::make_unique<CDownloadTask>(info, path, m_plugins, m_debugWnd);
}

CLiveCell* CLiveView::Find(int key) {
  auto it = m_cells.find(key);
  return it == m_cells.end() ? nullptr : it->second.get();
}

bool CLiveView::Dispatch(int cmd, const void* data) {
  if (data == nullptr) return false;  // commands without a record are none of the live ones
  // Playback comes first because frame step and digital zoom serve both kinds of window: the
  // playback side returns false for the ones that belong to a live window, and they fall through
  // to the code below.
  if (DispatchPlayback(cmd, data)) return true;
  switch (cmd) {
    case PLAY_CMD_REALPLAY_START: Start(ReadRecord<REALPLAY_START_INFO>(data)); return true;
    case PLAY_CMD_REALPLAY_STOP: StopCells(ReadRecord<REALPLAY_STOP_PARAM>(data).windowKey); return true;
    case WORK_CMD_DEBUG_MODE: {
      // The handle is kept as well as passed on, because cells started later receive it from
      // m_debugWnd. The closures capture the local copy, not the member, which may change before
      // they run.
      std::memcpy(&m_debugWnd, data, sizeof m_debugWnd);
      const HWND wnd = m_debugWnd;
      for (auto& [key, cell] : m_cells) cell->Post([wnd](CLiveCell& c) { c.SetDebugWnd(wnd); });
      ForPlayback(PLAY_WND_KEY_ALL, [wnd](CPlaybackCell& c) { c.SetDebugWnd(wnd); });
      return true;
    }
    case PLAY_CMD_SWAP_WND: {
      // Both keys share one 32-bit value, the first in the low half and the second in the high
      // half: 0x00030001 swaps windows 1 and 3.
      const uint32_t keys = ReadRecord<uint32_t>(data);
      return Swap(static_cast<int>(keys & 0xFFFF), static_cast<int>(keys >> 16));
    }
    default: break;
  }
  // The remaining live commands name one window; other keys are not live.
  int32_t key = 0;
  // Relies on each remaining record starting with its 32-bit window key. memcpy reads it without
  // requiring the buffer to be aligned.
  std::memcpy(&key, data, sizeof key);
  CLiveCell* cell = Find(key);
  return cell != nullptr && DispatchToCell(*cell, cmd, data);
}

// The switch only converts and forwards: data is valid during this call only, so every closure
// captures values taken from it, never the pointer.
bool CLiveView::DispatchToCell(CLiveCell& target, int cmd, const void* data) {
  CLiveCell* cell = &target;
  switch (cmd) {
    case PLAY_CMD_PTZ: {
      const PTZ_CMD_INFO ptz = ReadRecord<PTZ_CTRL_PARAM>(data).info;
      cell->Post([ptz](CLiveCell& c) { c.Ptz(ptz); });
      return true;
    }
    case PLAY_CMD_ZOOM3D: {
      const auto zoom = ReadRecord<ZOOM3D_PARAM>(data);
      if (zoom.mode != 3) return true;  // only a released rectangle is a request
      const ZOOM3D_RECT rect{{zoom.x1, zoom.y1, zoom.x2, zoom.y2}, zoom.reserved};
      cell->Post([rect](CLiveCell& c) { c.Zoom3D(rect); });
      return true;
    }
    case PLAY_CMD_SET_CRUISE: {
      // Held by a shared pointer so that copying the std::function does not copy the whole path
      // record.
      auto path = std::make_shared<CRUISE_PATH_INFO>(ReadRecord<CRUISE_PATH_INFO>(data));
      cell->Post([path](CLiveCell& c) { c.SetCruise(*path); });
      return true;
    }
    case PLAY_CMD_GET_CRUISE: {
      const auto query = ReadRecord<CRUISE_QUERY_PARAM>(data);
      cell->Post([query](CLiveCell& c) { c.GetCruise(query); });
      return true;
    }
    case PLAY_CMD_DIGITAL_ZOOM: {
      // The live picture at once; the instant playback's on the cell's thread.
      const auto zoom = ReadRecord<DIGITAL_ZOOM_PARAM>(data);
      // Called directly, so it runs beside whatever the cell's thread is doing; only the instant
      // playback's share waits in the queue.
      cell->Video().DigitalZoom(zoom);
      cell->Post([zoom](CLiveCell& c) { c.InstantZoom(zoom); });
      return true;
    }
    case PLAY_CMD_INSTANT_PLAYBACK: {
      const auto param = ReadRecord<INSTANT_PLAYBACK_PARAM>(data);
      cell->Post([param](CLiveCell& c) { c.InstantPlayback(param); });
      return true;
    }
    case PLAY_CMD_INSTANT_SEEK: {
      const int second = static_cast<int>(ReadRecord<PLAY_WND_HANDLE_PARAM>(data).value);
      cell->Post([second](CLiveCell& c) { c.InstantSeek(second); });
      return true;
    }
    case PLAY_CMD_INSTANT_PAUSE: {
      // Only the value 1 pauses; any other flag resumes.
      const bool pause = ReadRecord<PLAY_WND_FLAG_PARAM>(data).flag == 1;
      cell->Post([pause](CLiveCell& c) { c.InstantPause(pause); });
      return true;
    }
    case PLAY_CMD_FRAME_STEP: {
      const bool forward = ReadRecord<FRAME_STEP_PARAM>(data).step == 1;
      cell->Post([forward](CLiveCell& c) { c.InstantStep(forward); });
      return true;
    }
    case WORK_CMD_TIME_CORRECT: {
      const auto param = ReadRecord<TIME_CORRECT_PARAM>(data);
      // Also set directly on the video, so it can take effect ahead of commands still queued for
      // the cell.
      cell->Video().SetTimeOverlay(param.enable != 0, param.correctedTime, param.position);
      return true;
    }
    case PLAY_CMD_VIDEO_PARAM: {
      const auto param = ReadRecord<VIDEO_PARAM>(data).param;
      cell->Video().SetPictureParams(param.brightness, param.contrast, param.saturation);
      return true;
    }
    default: return false;
  }
}

// A cell is created on the first start of its key and reused afterwards, since stopping leaves it
// in the map. Reuse also keeps the order: a new start runs after everything already posted to that
// cell.
void CLiveView::Start(const REALPLAY_START_INFO& info) {
  auto& cell = m_cells[info.windowKey];
  if (cell == nullptr) cell = std::make_unique<CLiveCell>(info.windowKey, m_plugins);
  const HWND debugWnd = m_debugWnd;
  cell->Post([info, debugWnd](CLiveCell& c) { c.Start(info, debugWnd); });
}

// True means the command is a playback command, even if no cell has the key; ForPlayback then
// simply posts nothing. Only the start and local file commands create cells.
bool CLiveView::DispatchPlayback(int cmd, const void* data) {
  switch (cmd) {
    case PLAY_CMD_PLAYBACK_START: {
      const auto info = std::make_shared<PLAYBACK_START_INFO>(ReadRecord<PLAYBACK_START_INFO>(data));
      auto& cell = m_playback[info->windowKey];
      if (cell == nullptr) cell = std::make_unique<CPlaybackCell>(info->windowKey, m_plugins);
      const HWND debugWnd = m_debugWnd;
      cell->Post([info, debugWnd](CPlaybackCell& c) { c.Start(*info, debugWnd); });
      return true;
    }
    case PLAY_CMD_LOCAL_FILE: {
      const auto info = std::make_shared<LOCAL_FILE_PLAY_INFO>(ReadRecord<LOCAL_FILE_PLAY_INFO>(data));
      auto& cell = m_playback[info->windowKey];
      if (cell == nullptr) cell = std::make_unique<CPlaybackCell>(info->windowKey, m_plugins);
      cell->Post([info](CPlaybackCell& c) { c.PlayFile(*info); });
      return true;
    }
    case PLAY_CMD_PLAYBACK_STREAM: {
      const auto param = ReadRecord<PLAY_WND_HANDLE_PARAM>(data);
      const int time = static_cast<int>(param.value);
      ForPlayback(param.windowKey, [time](CPlaybackCell& c) { c.PlayFrom(time); });
      return true;
    }
    case PLAY_CMD_PLAYBACK_SEEK: {
      const auto param = ReadRecord<PLAYBACK_SEEK_PARAM>(data);
      ForPlayback(param.windowKey, [param](CPlaybackCell& c) { c.Seek(param.value, param.mode); });
      return true;
    }
    case PLAY_CMD_PLAYBACK_STOP: {
      const auto param = ReadRecord<PLAY_WND_HANDLE_PARAM>(data);
      const bool forget = param.value == 1;
      ForPlayback(param.windowKey, [forget](CPlaybackCell& c) { c.Stop(forget); });
      return true;
    }
    case PLAY_CMD_PLAYBACK_PAUSE: {
      const auto param = ReadRecord<PLAY_WND_FLAG_PARAM>(data);
      const bool pause = param.flag == 1;
      ForPlayback(param.windowKey, [pause](CPlaybackCell& c) { c.Pause(pause); });
      return true;
    }
    case PLAY_CMD_PLAYBACK_SPEED: {
      const auto param = ReadRecord<PLAYBACK_SPEED_PARAM>(data);
      const int index = param.speedIndex;
      ForPlayback(param.windowKey, [index](CPlaybackCell& c) { c.Speed(index); });
      return true;
    }
    case PLAY_CMD_FRAME_STEP: {
      // Steps of a live cell's instant playback go to the live cell.
      const auto param = ReadRecord<FRAME_STEP_PARAM>(data);
      // Any source but 1 is left to Dispatch, which passes the step to the live window.
      if (param.source != 1) return false;
      const bool forward = param.step == 1;
      ForPlayback(param.windowKey, [forward](CPlaybackCell& c) { c.FrameStep(forward); });
      return true;
    }
    case PLAY_CMD_DIGITAL_ZOOM: {
      // The zoom is the drawing's, not the cell thread's: it takes effect at
      // the next picture while the cell may wait on its plug-in.
      const auto zoom = ReadRecord<DIGITAL_ZOOM_PARAM>(data);
      auto it = m_playback.find(zoom.windowKey);
      if (it == m_playback.end()) return false;  // a live window's
      it->second->DigitalZoom(zoom);
      return true;
    }
    case PLAY_CMD_SYNC_GROUP: {
      const auto group = ReadRecord<SYNC_PLAY_GROUP>(data);
      // Every cell gets an answer, not just the members of the group. With active 1 and only
      // wait[2] set, key 102 is held and the others are released; with active 0, all are released.
      for (int cell = 0; cell < PLAY_WND_CELL_COUNT; ++cell) {
        const bool hold = group.active == 1 && group.wait[cell] == 1;
        ForPlayback(kFirstPlaybackKey + cell, [hold](CPlaybackCell& c) { c.HoldForSync(hold); });
      }
      return true;
    }
    default: return false;
  }
}

// Each matching cell gets its own copy of fn and runs it on its own thread, so fn must capture by
// value. The call does not wait for any of them.
void CLiveView::ForPlayback(int key, std::function<void(CPlaybackCell&)> fn) {
  for (auto& [cellKey, cell] : m_playback) {
    if (key == PLAY_WND_KEY_ALL || key == cellKey) cell->Post(fn);
  }
}

// Both nodes are taken out before either goes back in, because inserting under a key still in use
// would be refused. If only one window is live it just moves: with 1 live and 3 empty, the cell
// ends up under 3. The cells themselves are not restarted, and results sent from now on carry the
// new key.
bool CLiveView::Swap(int first, int second) {
  auto a = m_cells.extract(first);
  auto b = m_cells.extract(second);
  if (a.empty() && b.empty()) return false;
  if (!a.empty()) {
    a.key() = second;
    a.mapped()->SetKey(second);
    m_cells.insert(std::move(a));
  }
  if (!b.empty()) {
    b.key() = first;
    b.mapped()->SetKey(first);
    m_cells.insert(std::move(b));
  }
  return true;
}

// Cells are stopped but not removed, so IsLive stays true for their keys.
void CLiveView::StopCells(int key) {
  for (auto& [cellKey, cell] : m_cells) {
    if (key == -1 || key == cellKey) cell->Post([](CLiveCell& c) { c.Stop(); });
  }
}

bool CLiveView::Snapshot(const SNAPSHOT_PARAM& param, const std::string& path, const SNAP_FILE_INFO& file) {
  // A count below 1 becomes one picture, and a negative interval becomes no wait.
  const SnapSeries series{path, file, param.pictureFormat == 1, param.pictureCount < 1 ? 1 : param.pictureCount,
                          param.interval < 0 ? 0 : param.interval, param.resultWindow};
  if (CLiveCell* cell = Find(param.windowKey)) {
    // The whole series runs as one job, so later commands for this cell wait behind it: five
    // pictures at 1000 ms hold its thread for at least four seconds.
    cell->Post([series](CLiveCell& c) {
      // Capturing by reference is sound here, since TakeSeries calls the function only before it
      // returns.
      TakeSeries(series, c.Key(), c.IndexCode(), [&](const std::string& picture, int& w, int& h) {
        return c.Video().Capture(picture, series.bmp, w, h);
      });
    });
    return true;
  }
  auto playback = m_playback.find(param.windowKey);
  if (playback == m_playback.end()) return false;
  playback->second->Post([series](CPlaybackCell& c) {
    TakeSeries(series, c.Key(), c.IndexCode(),
               [&](const std::string& picture, int& w, int& h) { return c.Capture(picture, series.bmp, w, h); });
  });
  return true;
}

bool CLiveView::InstantSave(int key, HWND mainWnd, const std::string& path, const SNAP_FILE_INFO& file) {
  CLiveCell* cell = Find(key);
  if (cell == nullptr) return false;
  cell->Post([=](CLiveCell& c) { c.InstantSave(path, file, mainWnd); });
  return true;
}

// Action 0 starts a clip and any other value ends it. A start that fails on the cell's thread is
// only logged; the caller has already been told true.
bool CLiveView::Clip(const CLIP_RECORD_PARAM& param, const std::string& path, const SNAP_FILE_INFO& file) {
  CLiveCell* cell = Find(param.windowKey);
  if (cell == nullptr) return PlaybackClip(param, path, file);
  const HWND result = param.resultWindow;
  if (param.action == 0) {
    // Taken when the request arrives, not when the cell gets round to it.
    const int32_t begin = Now();
    const int64_t limit = param.maxFileSize > 0 ? param.maxFileSize : 0;
    cell->Post([path, begin, file, result, limit](CLiveCell& c) {
      if (!c.Video().StartClip(path, limit)) {
        LIVE_LOG(5, "Cell %d: clip %s not started", c.Key(), path.c_str());
        return;
      }
      // Set only once the clip is really being written, so a failed start leaves the cell's clip
      // record untouched.
      c.SetClip(begin, file, result);
    });
    return true;
  }
  cell->Post([result](CLiveCell& c) { c.EndClip(result); });
  return true;
}

// Unlike a live cell, a playback cell gets the begin time, file record and result window together
// with the start, so ending the clip needs no arguments.
bool CLiveView::PlaybackClip(const CLIP_RECORD_PARAM& param, const std::string& path, const SNAP_FILE_INFO& file) {
  auto playback = m_playback.find(param.windowKey);
  if (playback == m_playback.end()) return false;
  if (param.action != 0) {
    playback->second->Post([](CPlaybackCell& c) { c.EndClip(); });
    return true;
  }
  const int32_t begin = Now();
  const int64_t limit = param.maxFileSize > 0 ? param.maxFileSize : 0;
  const HWND result = param.resultWindow;
  playback->second->Post([path, limit, begin, file, result](CPlaybackCell& c) {
    if (!c.StartClip(path, limit, begin, file, result))
      LIVE_LOG(5, "Cell %d: clip %s not started", c.Key(), path.c_str());
  });
  return true;
}
