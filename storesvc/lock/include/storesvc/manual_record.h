// Handle of the manual-record family.
#pragma once

#include <string>

#include "storesvc/IOperBase.h"

namespace storesvc {

class manual_record : public IOperBase {
 public:
  manual_record() : IOperBase(3, 3, 6) {}

  std::string errorText;  // fault string of the last failed call
};

}  // namespace storesvc
