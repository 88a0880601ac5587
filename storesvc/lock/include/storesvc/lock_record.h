// Handle of the record-lock family.
#pragma once

#include <string>

#include "storesvc/IOperBase.h"

namespace storesvc {

class lock_record : public IOperBase {
 public:
  lock_record() : IOperBase(3, 3, 6) {}

  std::string resultText;  // answer of the last successful operation
  std::string errorText;   // fault string of the last failed call
};

}  // namespace storesvc
