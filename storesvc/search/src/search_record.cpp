/*
 * Packs the loose arguments of a record query's play URL rewrite into one PlayUrlTarget and hands
 * it to rebuildPlayUrls, whose outcome is returned unchanged.
 */
#include "storesvc/search_record.h"

#include "storesvc/PlayUrlRewrite.h"

namespace storesvc {

bool search_record::_reBuildQueryResultXml(const std::string& receiveIp, std::string& result,
                                           const std::string& streamIp, int streamPort, const std::string& answer,
                                           int dropCredentials) {
  PlayUrlTarget target;
  target.streamIp = streamIp;
  target.streamPort = streamPort;
  target.receiveIp = receiveIp;
  // The sense flips here: 0 keeps the credentials, any other value drops them.
  target.keepCredentials = dropCredentials == 0;
  target.directUrls = true;
  return rebuildPlayUrls(target, answer, result, "search_record::_reBuildQueryResultXml");
}

}  // namespace storesvc
