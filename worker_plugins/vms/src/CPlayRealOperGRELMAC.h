// Live view through the stream media servers: an RTSP relay URL played by
// the stream client library.
#pragma once

#include "CPlayRealOperBase.h"

class CPlayRealOperGRELMAC : public CPlayRealOperBase {
 public:
  ~CPlayRealOperGRELMAC() override;
  int StartRealStream(const VmsPlayRealParam& param) override;
  int StopRealStream() override;

 private:
  static void OnPsData(int session, int user, int type, const void* data, int length);
  static void OnMsg(int session, int user, int message, int code, const char* text, const void* data, int length);

  int m_session = -1;
};
