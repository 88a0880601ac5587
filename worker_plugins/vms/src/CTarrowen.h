// The video-management plug-in object, one per play window: the record
// query with playback and download of what it found, live view, PTZ and
// cruise.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "CPlayRealOperBase.h"
#include "CRtpRelay.h"
#include "VmsPlayBackParam.h"
#include "VmsPlayRealParam.h"
#include "VmsRecordLocation.h"
#include "plugin/ClientPlugIn.h"

class CTarrowen : public CClient_Interface {
 public:
  CTarrowen();
  ~CTarrowen() override;

  int Fun_Reserved1() override { return 0; }
  int Fun_Reserved2() override { return 0; }
  void Fun_SetMsgCallBack(ClientPlugInMsgCallBack fn, int user) override;
  void Fun_SetDataCallBack(ClientPlugInDataCallBack fn, int user) override;
  void Fun_SetPlayTimeCallBack(ClientPlugInPlayTimeCallBack fn) override { m_playTime = fn; }
  int Fun_PlayBack_StartQuery(PLAYBACK_CAMERA_INFO* info) override;
  int Fun_PlayBack_StopQuery() override;
  int Fun_PlayBack_StartPlay(int time) override;
  int Fun_PlayBack_StopPlay() override;
  int Fun_PlayBack_SpeedCtrl(int index) override;
  int Fun_PlayBack_PauseStream() override;
  int Fun_PlayBack_ResumeStream() override;
  int Fun_PlayBack_SeekByTime(int time) override;
  int Fun_PlayReal_StartPlay(REALPLAY_CAMERA_INFO* info) override;
  int Fun_PlayReal_StopPlay() override;
  int Fun_3DZoom(ZOOM3D_RECT* rect) override;
  int Fun_PtzCtrl(PTZ_CMD_INFO* cmd) override;
  int Fun_GetCruise(CRUISE_QUERY_PARAM* query) override;
  int Fun_SetCruise(CRUISE_PATH_INFO* path) override;
  int Fun_DecodeSnap(void*) override { return 0; }
  int Fun_Record(const char*) override { return 0; }
  void Fun_SetDebugWnd(HWND wnd) override { m_debugWnd = wnd; }

 private:
  void SendMsg(int msg, int param, const void* data) const;
  // A record to the debug tool's window, when one is set and still there;
  // format is UTF-8 and the text goes out in code page 936.
  void SendDebug(int level, int code, const char* format, ...) const;
  int ReadPlayBackParam();
  int QueryRecord(bool https);
  int QueryDrumtal(int location, const std::string& condition, std::string& answer);
  int ReportLocations();
  int RunAction();
  int StartAfterQuery();
  int TryStartDownload();
  int TryDownloadByTool();
  int TryAnalyzeByIVA();
  // The first location 0..3 with recordings in the request's download span:
  // it becomes the current location and the span is cut to it.
  bool ChooseDownloadSpan(const char* method, int64_t& from, int64_t& to);
  static int RunDownloader(const std::string& text);
  static int RunAnalysisTool(const std::string& text);
  int StartPlayAt(int time, int& used);
  int SendPlayRequest(int start, int end);
  int SeekByTime(int time);
  int FindLocationOfTime(int time);
  bool OpenSession(const char* method);
  void CloseSession();
  static void OnStreamMsg(int, int, int, int, const char*, const void*, int) {}
  static void OnStreamData(int session, int user, int type, const void* data, int length);
  int ReadPlayRealParam(const REALPLAY_CAMERA_INFO& info);
  static void HandOverCascade(REALPLAY_CAMERA_INFO& info, const VmsPlayRealParam& param);

  ClientPlugInMsgCallBack m_msgCallback = nullptr;
  int m_msgUser = 0;
  ClientPlugInDataCallBack m_dataCallback = nullptr;
  int m_dataUser = 0;
  ClientPlugInPlayTimeCallBack m_playTime = nullptr;
  HWND m_debugWnd = 0;
  std::recursive_mutex m_queryLock;
  PLAYBACK_CAMERA_INFO m_request;
  VmsPlayBackParam m_backParam;
  std::map<int, VmsRecordLocation> m_locations;
  int m_currentLocation = 4;  // 4: none
  void* m_search = nullptr;
  VmsPlayRealParam m_realParam;
  REALPLAY_CAMERA_INFO m_realInfo;
  std::unique_ptr<CPlayRealOperBase> m_realOper;

  std::recursive_mutex m_streamLock;  // taken after m_queryLock, never before
  int m_session = -1;
  int m_speedIndex = 3;
  int m_lastStart = 0;
  CRtpRelay m_relay;
  int m_handle = 0;  // the user value of the stream callbacks
};

// The plug-in objects by the number their stream callbacks carry.
using CTarrowenTable = CallbackUserTable<CTarrowen>;
