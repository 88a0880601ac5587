#include "storesvc/storeservice_manage.h"

#include "storesvc/PlayUrlRewrite.h"

namespace storesvc {

bool storeservice_manage::_reBuildQueryResultXml(std::string& result, const std::string& answer,
                                                 const std::string& streamIp, int streamPort) {
  return rebuildPlayUrls(streamIp, streamPort, answer, result, "storeservice_manage::_reBuildQueryResultXml");
}

}  // namespace storesvc
