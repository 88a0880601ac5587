// Live view through the access gateway's client library, preceded for one
// device type by a preview notice over a TCP connection of its own.
#pragma once

#include <string>

#include "CPlayRealOperBase.h"

class CPlayRealOperPargoss : public CPlayRealOperBase {
 public:
  ~CPlayRealOperPargoss() override;
  int StartRealStream(const VmsPlayRealParam& param) override;
  int StopRealStream() override;

 private:
  int CallForStartResponse();
  int CallForStop();
  int SendNotice(int isEnable);
  int WaitForAnswer();
  static void OnStreamCallBack(int type, const void* data, int length, int user);

  int m_stream = -1;
  std::string m_deviceIndexCode;
  int m_noticeSocket = -1;
  uint32_t m_sequence = 1;
};
