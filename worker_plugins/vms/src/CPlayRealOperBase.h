// One live view of a plug-in object: opens the camera's stream (the
// subclasses) and carries PTZ, 3D zoom and cruise paths through the access
// gateway. The gateway login is made on first use and kept for the object's
// life.
#pragma once

#include <mutex>
#include <string>

#include "CRtpRelay.h"
#include "TarrowenSettings.h"
#include "VmsPlayRealParam.h"
#include "plugin/CallbackUserTable.h"
#include "plugin/ClientPlugIn.h"

class CPlayRealOperBase {
 public:
  CPlayRealOperBase();
  virtual ~CPlayRealOperBase();
  CPlayRealOperBase(const CPlayRealOperBase&) = delete;
  CPlayRealOperBase& operator=(const CPlayRealOperBase&) = delete;

  virtual int StartRealStream(const VmsPlayRealParam& param) = 0;
  virtual int StopRealStream() = 0;
  int PTZZoom(const ZOOM3D_RECT& rect);
  int PtzCtrl(const PTZ_CMD_INFO& cmd);
  int GetCuriseInfo(const CRUISE_QUERY_PARAM& query);
  int SetCuriseInfo(const CRUISE_PATH_INFO& path);

  void SetMsgCallBack(ClientPlugInMsgCallBack callback, int user);
  CRtpRelay& Relay() { return m_relay; }

 protected:
  // Takes the gateway and camera of the record for the stream and PTZ calls.
  void TakeCamera(const VmsPlayRealParam& param);
  // Logs in when not logged in: true when a login handle is held.
  bool EnsureLogin(const char* method);
  void SendMsg(int msg, int param, const void* data) const;
  // Called by the subclasses' library callbacks.
  void OnStreamData(int type, const void* data, int length);
  // The number that the library callbacks carry as their user value.
  int Handle() const { return m_handle; }
  // Ends the gateway login; the subclass destructors call it after their stream is stopped.
  void Logout();

  std::recursive_mutex m_lock;
  std::string m_cameraIndexCode;
  std::string m_gatewayAddress;
  int m_gatewayPort = 0;
  int m_login = -1;
  TarrowenSettings m_settings;

 private:
  void SendPtzFailure(const PTZ_CMD_INFO& cmd, int error);

  CRtpRelay m_relay;
  ClientPlugInMsgCallBack m_msgCallback = nullptr;
  int m_msgUser = 0;
  int m_handle = 0;
};

// The live-view objects by the number their library callbacks carry.
using COperTable = CallbackUserTable<CPlayRealOperBase>;
