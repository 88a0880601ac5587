#include "storesvc/IOperBase.h"

#include "storesvc/SearchLog.h"

namespace storesvc {

int IOperBase::setExcuteTimeOut(int link, int connect, int send, int recv) {
  HALV_LOG(MIRREL_DETAIL, "IOperBase::setExcuteTimeOut", "linkType=%d, connectTimeOut=%d, sendTimeOut=%d, recvTimeOut=%d",
           link, connect, send, recv);
  linkType = link;
  connectTimeOut = connect;
  sendTimeOut = send;
  recvTimeOut = recv;
  return 0;
}

}  // namespace storesvc
