// Handle of the eNVR pass-back family.
#pragma once

#include <string>

#include "storesvc/IOperBase.h"

namespace storesvc {

class envr_passback : public IOperBase {
 public:
  envr_passback() = default;

  std::string resultText;  // answer of the last successful operation
  std::string errorText;   // fault string of the last failed call
};

}  // namespace storesvc
