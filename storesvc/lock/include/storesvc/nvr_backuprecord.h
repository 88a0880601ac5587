// Handle of the backup family.
#pragma once

#include <string>

#include "storesvc/IOperBase.h"

namespace storesvc {

class nvr_backuprecord : public IOperBase {
 public:
  nvr_backuprecord() = default;

  // Points the play URLs of a PC-NVR query answer at the stream server
  // (the reduced rewrite: segment-list and play URLs, credentials replaced).
  // False when the answer does not parse; `result` is then untouched.
  bool _reBuildQueryResultXml(std::string& result, const std::string& answer, const std::string& streamIp,
                              int streamPort);

  std::string resultText;  // answer of the last successful operation
};

}  // namespace storesvc
