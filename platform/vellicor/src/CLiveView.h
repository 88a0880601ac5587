// The worker's live windows: command 12 starts a window's plug-in object,
// the other live commands go to the window (or, for the debug window, to
// every window), each on the window's own thread.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "CLiveCell.h"
#include "CPluginSet.h"
#include "core/WorkResultInfo.h"

struct CLIP_RECORD_PARAM;
struct SNAPSHOT_PARAM;

class CLiveView {
 public:
  CLiveView() = default;
  // Stops every window before the plug-ins are stopped.
  ~CLiveView();

  // True when the command was a live command and has been passed on.
  bool Dispatch(int cmd, const void* data);
  // A snapshot or clip of a live window, written to `path` and reported
  // with `file` (folder and name already filled); false when the key is
  // not a live window.
  bool Snapshot(const SNAPSHOT_PARAM& param, const std::string& path, const SNAP_FILE_INFO& file);
  bool Clip(const CLIP_RECORD_PARAM& param, const std::string& path, const SNAP_FILE_INFO& file);
  bool IsLive(int key) const { return m_cells.count(key) != 0; }

 private:
  CLiveCell* Find(int key);
  void Start(const REALPLAY_START_INFO& info);
  void StopCells(int key);
  // Two windows changed places: their cells change keys. False when neither is live.
  bool Swap(int first, int second);

  CPluginSet m_plugins;  // before the cells: stopped after them
  std::map<int, std::unique_ptr<CLiveCell>> m_cells;
  HWND m_debugWnd = 0;
};
