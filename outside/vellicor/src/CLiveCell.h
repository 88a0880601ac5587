// One live window of the worker: its plug-in object, the decoder that draws
// into the client's video window, and the thread its plug-in calls run on.
// The plug-in's callbacks find the cell by number (their user value).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include "CCellThread.h"
#include "CCellVideo.h"
#include "CInstantPlayer.h"
#include "CPluginSet.h"
#include "protocol/PlayCtrlParams.h"
#include "protocol/RealPlayStartInfo.h"
#include "protocol/WorkResultInfo.h"
#include "plugin/ClientPlugIn.h"

class CLiveCell {
 public:
  CLiveCell(int key, CPluginSet& plugins);
  // Stops the cell and ends its thread.
  ~CLiveCell();
  CLiveCell(const CLiveCell&) = delete;
  CLiveCell& operator=(const CLiveCell&) = delete;

  // Runs fn(cell) on the cell's thread, after what was posted before.
  void Post(std::function<void(CLiveCell&)> fn);

  // The operations below run on the cell's thread.
  void Start(const REALPLAY_START_INFO& info, HWND debugWnd);
  void Stop();
  void Ptz(const PTZ_CMD_INFO& cmd);
  void Zoom3D(const ZOOM3D_RECT& rect);
  void SetCruise(const CRUISE_PATH_INFO& path);
  void GetCruise(const CRUISE_QUERY_PARAM& query);
  void SetDebugWnd(HWND wnd);
  // Instant playback of the last seconds into another window (commands 14, 16 and 17).
  void InstantPlayback(const INSTANT_PLAYBACK_PARAM& param);
  void InstantPause(bool pause) { m_instant.Pause(pause); }
  // A frame step of the instant playback, on or back (command 20, source 0).
  void InstantStep(bool forward) { m_instant.Step(forward); }
  void InstantZoom(const DIGITAL_ZOOM_PARAM& record) { m_instant.DigitalZoom(record); }
  // Saves the instant playback into a file and reports it with `file` to the window (command 15).
  void InstantSave(const std::string& path, const SNAP_FILE_INFO& file, HWND reportWnd);
  // Plays the instant playback again from a second of it (command 16).
  void InstantSeek(int second);
  // The clip being written: reported with `file` to the window when it ends.
  void SetClip(int32_t begin, const SNAP_FILE_INFO& file, HWND resultWnd);
  void EndClip(HWND resultWnd);

  int Key() const { return m_key; }
  // The window changed places with another (command 30): its results go out under the new key.
  void SetKey(int key) { m_key = key; }
  HWND ResultWnd() const { return m_resultWnd; }
  const std::string& IndexCode() const { return m_indexCode; }
  CCellVideo& Video() { return m_video; }

 private:
  int StartOn(CPluginHost& host, REALPLAY_CAMERA_INFO& camera, HWND debugWnd);
  void Release();
  void OnMessage(int msg, int param, const char* data);
  void OnStreamLost();
  // The first picture and every new picture size: the video window learns
  // that the worker draws into it, and the picture's size.
  void OnPictureSize(int width, int height);
  void EndDrawing();
  void LogFirstPicture(const CCellVideo::FirstPicture& first);
  // A PTZ or cruise slot: its result, and whether the plug-in sent a result message meanwhile.
  template <typename F>
  int CallUnreported(F slot, bool& reported);
  // A failed PTZ or cruise call the plug-in did not report itself.
  void ReportPtzFailure(int command, int result);
  static void MsgCallBack(int msg, int param, const char* data, int user);
  static void DataCallBack(int type, const void* data, int len, int user);

  std::atomic<int> m_key;
  CPluginSet& m_plugins;
  const int m_handle;
  HWND m_resultWnd = 0;
  HWND m_videoWnd = 0;
  bool m_drawing = false;  // the video window was told the worker draws
  std::chrono::steady_clock::time_point m_begun, m_streamed;  // of the last start
  std::string m_indexCode;
  CPluginHost* m_host = nullptr;
  CClient_Interface* m_object = nullptr;
  CCellVideo m_video;
  CInstantPlayer m_instant;
  HWND m_instantResultWnd = 0;
  std::atomic<bool> m_lost{false};
  std::atomic<int> m_ptzResults{0};  // 1014 and 1015 messages seen
  bool m_clipping = false;
  int32_t m_clipBegin = 0;
  SNAP_FILE_INFO m_clipFile;
  HWND m_clipResultWnd = 0;
  CCellThread m_thread;  // last: ends before the members it uses
};
