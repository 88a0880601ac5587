#include "storesvc/nvr_backuprecord.h"

#include "storesvc/PlayUrlRewrite.h"

namespace storesvc {

bool nvr_backuprecord::_reBuildQueryResultXml(std::string& result, const std::string& answer,
                                              const std::string& streamIp, int streamPort) {
  return rebuildPlayUrls(streamIp, streamPort, answer, result, "nvr_backuprecord::_reBuildQueryResultXml");
}

}  // namespace storesvc
