// The cascade plug-in's object, one per play window: live view of a camera
// behind a cascade gateway, and its PTZ and 3D zoom.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "plugin/ClientPlugIn.h"

class CHollimere : public CClient_Interface {
 public:
  CHollimere();
  ~CHollimere() override;

  int Fun_Reserved1() override { return 0; }
  int Fun_Reserved2() override { return 0; }
  void Fun_SetMsgCallBack(ClientPlugInMsgCallBack fn, int user) override;
  void Fun_SetDataCallBack(ClientPlugInDataCallBack fn, int user) override;
  void Fun_SetPlayTimeCallBack(ClientPlugInPlayTimeCallBack fn) override;
  int Fun_PlayBack_StartQuery(PLAYBACK_CAMERA_INFO* info) override;
  int Fun_PlayBack_StopQuery() override;
  int Fun_PlayBack_StartPlay(int time) override;
  int Fun_PlayBack_StopPlay() override;
  int Fun_PlayBack_SpeedCtrl(int speed) override;
  int Fun_PlayBack_PauseStream() override;
  int Fun_PlayBack_ResumeStream() override;
  int Fun_PlayBack_SeekByTime(int time) override;
  int Fun_PlayReal_StartPlay(REALPLAY_CAMERA_INFO* info) override;
  int Fun_PlayReal_StopPlay() override;
  int Fun_3DZoom(ZOOM3D_RECT* rect) override;
  int Fun_PtzCtrl(PTZ_CMD_INFO* cmd) override;
  int Fun_GetCruise(CRUISE_QUERY_PARAM* query) override;
  int Fun_SetCruise(CRUISE_PATH_INFO* path) override;
  int Fun_DecodeSnap(void* request) override;
  int Fun_Record(const char* file) override;
  void Fun_SetDebugWnd(HWND wnd) override;

  // Gateway messages of the running stream, on a library thread: kinds 7
  // and 27 go to the host, while the object lives.
  void OnGatewayMessage(int type, int code);
  // Stream blocks of the library, on its thread.
  void OnStream(int type, const void* data, int length);
  // The PTZ result's command: continuous moves that end are reported negated.
  static int ReportedCommand(int command, int action);

 private:
  void StopLiveLocked();
  void SendMsg(int msg, int param, const char* data);

  const int m_handle;  // the object's number in the callback table
  std::recursive_mutex m_streamLock;
  std::mutex m_callbackLock;
  ClientPlugInMsgCallBack m_msgCallback = nullptr;
  int m_msgUser = 0;
  ClientPlugInDataCallBack m_dataCallback = nullptr;
  int m_dataUser = 0;
  int m_login = -1;
  int m_stream = -1;
  int m_localPort = -1;
  REALPLAY_CAMERA_INFO m_live;
};
