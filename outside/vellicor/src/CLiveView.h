// The worker's play windows: command 12 starts a live window's plug-in
// object and command 1 a playback cell's; the other commands go to the
// window (or, for the debug window and the playback commands for key -1, to
// every window), each on the window's own thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "CDownloadTask.h"
#include "CLiveCell.h"
#include "CPlaybackCell.h"
#include "CPluginSet.h"
#include "protocol/WorkResultInfo.h"

struct CLIP_RECORD_PARAM;
struct SNAPSHOT_PARAM;

class CLiveView {
 public:
  CLiveView() = default;
  // Stops every window before the plug-ins are stopped.
  ~CLiveView();

  // True when the command was a live command and has been passed on.
  bool Dispatch(int cmd, const void* data);
  // A snapshot or clip of a live window or a playback cell (a recording or
  // a local file), written to `path` and reported with `file` (folder and
  // name already filled) and the cell's camera; false when the key is
  // neither.
  bool Snapshot(const SNAPSHOT_PARAM& param, const std::string& path, const SNAP_FILE_INFO& file);
  bool Clip(const CLIP_RECORD_PARAM& param, const std::string& path, const SNAP_FILE_INFO& file);
  // The instant playback of a live window saved into `path`, reported with `file`.
  bool InstantSave(int key, HWND mainWnd, const std::string& path, const SNAP_FILE_INFO& file);
  bool IsLive(int key) const { return m_cells.count(key) != 0; }
  // A live window or a playback cell of that key.
  bool HasCell(int key) const { return IsLive(key) || m_playback.count(key) != 0; }
  // A download (command 7) into `path`; a later one of the same row replaces it.
  void Download(const RECORD_DOWNLOAD_INFO& info, const std::string& path);
  // The sender no longer follows the download of that row (command 8): it ends.
  void EndDownload(int rowId) { m_downloads.erase(rowId); }

 private:
  CLiveCell* Find(int key);
  // A command of one live window, passed on to it; false when it is none of its commands.
  bool DispatchToCell(CLiveCell& cell, int cmd, const void* data);
  void Start(const REALPLAY_START_INFO& info);
  // A playback command (1 to 6); false when it is none.
  bool DispatchPlayback(int cmd, const void* data);
  // Runs fn on the playback cell of key, or on every one for key -1.
  void ForPlayback(int key, std::function<void(CPlaybackCell&)> fn);
  void StopCells(int key);
  bool PlaybackClip(const CLIP_RECORD_PARAM& param, const std::string& path, const SNAP_FILE_INFO& file);
  // Two windows changed places: their cells change keys. False when neither is live.
  bool Swap(int first, int second);

  CPluginSet m_plugins;  // before the cells: stopped after them
  std::map<int, std::unique_ptr<CLiveCell>> m_cells;
  std::map<int, std::unique_ptr<CPlaybackCell>> m_playback;
  std::map<int, std::unique_ptr<CDownloadTask>> m_downloads;  // by row id
  HWND m_debugWnd = 0;
};
