// Handle of the NVR-operation family.
#pragma once

#include <string>

#include "storesvc/IOperBase.h"

namespace storesvc {

class nvr_operator : public IOperBase {
 public:
  nvr_operator() = default;

  // The recordings of a camera in a time span deleted at a PC-based NVR:
  // 0, -1 (also when the recorder answers false), -2, -3 (empty address,
  // condition unreadable).
  int DelRecord(const std::string& conditionXml, const std::string& ip, int port);
  // RecordCondition: Guid, BeginTime, EndTime texts, all required, unread.
  static bool _parseUrlXmlEx(const std::string& conditionXml, std::string& guid, std::string& begin,
                             std::string& end);

  // Scratch text of a deletion, cleared by each one and never handed out.
  std::string workText;
};

}  // namespace storesvc
