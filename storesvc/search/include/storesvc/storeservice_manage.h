// Handle of the unified storage-service family.
#pragma once

#include <string>

#include "storesvc/IOperBase.h"

namespace storesvc {

class storeservice_manage : public IOperBase {
 public:
  storeservice_manage() = default;

  // The reduced play-URL rewrite of camera-record and PC-NVR answers.
  bool _reBuildQueryResultXml(std::string& result, const std::string& answer, const std::string& streamIp,
                              int streamPort);

  std::string resultText;  // answer of the last successful operation
  std::string errorText;   // fault string of the last failed call
};

}  // namespace storesvc
