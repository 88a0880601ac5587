// Handle of the Oskelm pass-back family.
#pragma once

#include <string>

#include "storesvc/IOperBase.h"

namespace storesvc {

class oskelm_passback : public IOperBase {
 public:
  oskelm_passback() = default;

  std::string resultText;  // answer of the last successful operation
  std::string errorText;   // fault string of the last failed call
};

}  // namespace storesvc
