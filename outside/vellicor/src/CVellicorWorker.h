// The worker's handler of the client's commands: decodes and logs each
// record and answers it as a worker answers, with results to the windows the
// records name. Live windows and playback cells play through the plug-ins
// (CLiveView), and their snapshots and clips are of what they play; under
// the test-picture setting every cell shows the test picture, and its
// starts succeed (or answer the error code of the test setting).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "CLiveView.h"
#include "SnapFolderRule.h"
#include "VellicorSettings.h"
#include "plugin/PtzRecords.h"
#include "ipc/IPCRecv.h"

struct CELL_IMPACT_PARAM;
struct CLIP_RECORD_PARAM;
struct CRUISE_QUERY_PARAM;
struct INSTANT_PLAYBACK_PARAM;
struct INSTANT_SAVE_PARAM;
struct PLAYBACK_START_INFO;
struct PTZ_CTRL_PARAM;
struct RECORD_DOWNLOAD_INFO;
struct REALPLAY_START_INFO;
struct REALPLAY_STOP_PARAM;
struct SNAPSHOT_PARAM;
struct VOICE_TALK_PARAM;

class CVellicorWorker : public IPCRecv {
 public:
  explicit CVellicorWorker(const VELLICOR_SETTINGS& settings);
  ~CVellicorWorker() override;

  // The window the worker serves; the stall setting holds commands until it is gone.
  void SetClientWnd(HWND clientWnd) { m_hClientWnd = clientWnd; }
  // The program path as the client started it; the client's snapshot and
  // clip folders are read from the client folder that holds it.
  void SetProgramPath(const std::string& programPath);
  int OnRecvCmd(int cmd, const void* data, int size, void* user) override;
  // Stops every window and the plug-ins while the process's static objects
  // (text conversion, callback tables) still stand: the worker itself is a
  // static that outlives them at exit.
  void EndPlaying();

 private:
  // A live or playback cell the worker was asked to play.
  struct PLAY_CELL {
    HWND resultWnd = 0;
    HWND videoWnd = 0;
    std::string indexCode;
  };

  void Dispatch(int cmd, const void* data);
  void OnRealPlayStart(const REALPLAY_START_INFO& info);
  void OnRealPlayStop(const REALPLAY_STOP_PARAM& param);
  void OnPlaybackStart(const PLAYBACK_START_INFO& info);
  void OnInstantPlayback(const INSTANT_PLAYBACK_PARAM& param);
  void OnDownload(const RECORD_DOWNLOAD_INFO& info);
  void OnSnapshot(const SNAPSHOT_PARAM& param);
  void OnInstantSave(const INSTANT_SAVE_PARAM& param);
  void OnClipRecord(const CLIP_RECORD_PARAM& param);
  void OnPtz(const PTZ_CTRL_PARAM& param);
  void OnImpact(const CELL_IMPACT_PARAM& param);
  void OnVoiceTalk(const VOICE_TALK_PARAM& param);
  void OnSetCruise(const CRUISE_PATH_INFO& path);
  void OnGetCruise(const CRUISE_QUERY_PARAM& query);

  void ShowCell(int key, const PLAY_CELL& cell, const std::string& caption);
  HWND ResultWndOf(int key) const;
  std::string IndexCodeOf(int key) const;
  // A new picture or clip file in the folder the folder rule allows: its
  // path, with the folder, name and clip flag filled into `file`.
  std::string PlaceFile(const std::string& asked, const std::string& configured, const std::string& name,
                        int clipFlag, SNAP_FILE_INFO& file) const;
  // The file of a clip: its path, with folder and name filled into `file`.
  std::string ClipFile(const CLIP_RECORD_PARAM& param, SNAP_FILE_INFO& file) const;
  std::string WritableFolder(const std::string& asked, const std::string& configured) const;

  VELLICOR_SETTINGS m_settings;
  HWND m_hClientWnd = 0;
  std::string m_programPath;
  SNAP_FOLDERS m_folders;
  std::map<int, PLAY_CELL> m_cells;
  std::map<int, int32_t> m_clipBegin;  // clip start time per key
  std::map<std::pair<int, int>, CRUISE_PATH_INFO> m_cruises;  // by key and route
  std::unique_ptr<CLiveView> m_live;  // none under the test-picture setting
};
