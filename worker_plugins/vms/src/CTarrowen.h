// The video-management plug-in object, one per play window. This build
// carries the record query, live view, PTZ and cruise; the playback slots
// answer as an object without a stream session does.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "CPlayRealOperBase.h"
#include "VmsPlayBackParam.h"
#include "VmsPlayRealParam.h"
#include "VmsRecordLocation.h"
#include "plugin/ClientPlugIn.h"

class CTarrowen : public CClient_Interface {
 public:
  CTarrowen() = default;
  ~CTarrowen() override;

  int Fun_Reserved1() override { return 0; }
  int Fun_Reserved2() override { return 0; }
  void Fun_SetMsgCallBack(ClientPlugInMsgCallBack fn, int user) override;
  void Fun_SetDataCallBack(ClientPlugInDataCallBack fn, int user) override;
  void Fun_SetPlayTimeCallBack(ClientPlugInPlayTimeCallBack fn) override { m_playTime = fn; }
  int Fun_PlayBack_StartQuery(PLAYBACK_CAMERA_INFO* info) override;
  int Fun_PlayBack_StopQuery() override;
  int Fun_PlayBack_StartPlay(int time) override;
  int Fun_PlayBack_StopPlay() override { return 0; }
  int Fun_PlayBack_SpeedCtrl(int) override { return PLUGIN_ERR_STATE; }
  int Fun_PlayBack_PauseStream() override { return PLUGIN_ERR_STATE; }
  int Fun_PlayBack_ResumeStream() override { return PLUGIN_ERR_STATE; }
  int Fun_PlayBack_SeekByTime(int) override { return 0; }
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
  int ReadPlayBackParam();
  int QueryRecord(bool https);
  int QueryDrumtal(int location, const std::string& condition, std::string& answer);
  int ReportLocations();
  int RunAction();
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
};
