/*
 * Plays a live view from an RTSP relay URL built out of the camera's parameters. One library
 * session exists per running stream, kept in m_session, where -1 means none. The library's
 * callbacks carry the object's number, which COperTable turns back into the object before a block
 * goes on to OnStreamData.
 */
#include "CPlayRealOperGRELMAC.h"

#include <cstring>

#include "RelayUrl.h"
#include "TarrowenLog.h"
#include "fendrow/fendrow.h"

CPlayRealOperGRELMAC::~CPlayRealOperGRELMAC() { StopRealStream(); }

void CPlayRealOperGRELMAC::OnPsData(int, int user, int type, const void* data, int length) {
  const int hostType = CRtpRelay::HostTypeOf(type);
  // Block types the host has no counterpart for end here, before the table lookup.
  if (hostType < 0) return;
  COperTable::With(user, [&](CPlayRealOperBase& oper) {
    static_cast<CPlayRealOperGRELMAC&>(oper).OnStreamData(hostType, data, length);
  });
}

// Session events come as data notices too; nothing else is done with them.
void CPlayRealOperGRELMAC::OnMsg(int, int, int, int, const char*, const void*, int) {}

// Expects m_session to be -1 on entry; CTarrowen makes a new object for each start.
int CPlayRealOperGRELMAC::StartRealStream(const VmsPlayRealParam& param) {
  TakeCamera(param);
  const std::string url = BuildRelayUrl(param);
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  m_session = Fendrow_CreateSession();
  if (m_session < 0) {
    m_session = -1;
    return PLUGIN_ERR_SESSION;
  }
  // Both callbacks are set before the start, so the stream's first blocks already find them.
  Fendrow_SetMsgCallBack(m_session, OnMsg, Handle());
  Fendrow_SetPsDataCallBack(m_session, OnPsData, Handle());
  const int transport = param.transport == 1 ? FENDROW_TRANSPORT_TCP : FENDROW_TRANSPORT_UDP;
  const int ret = Fendrow_Start(m_session, 0, url.c_str(), "Fendrow", transport, param.deviceUser, param.devicePassword);
  TARROWEN_LOG(3, "CPlayRealOperGRELMAC::StartRealStream", "%s PlayReal Fendrow_Start %s, %d", m_cameraIndexCode.c_str(),
               url.c_str(), ret);
  if (ret != 0) {
    Fendrow_DestroySession(m_session);
    m_session = -1;
    return PLUGIN_ERR_STREAM_START;
  }
  // A decoder can begin only at an I-frame; asking for one shortens the wait for the first
  // picture.
  Fendrow_ForceIFrame(m_session);
  return PLUGIN_OK;
}

int CPlayRealOperGRELMAC::StopRealStream() {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  if (m_session >= 0) {
    Fendrow_Stop(m_session);
    Fendrow_DestroySession(m_session);
    m_session = -1;
  }
  return PLUGIN_OK;
}
