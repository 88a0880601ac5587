// Handle of the NVR-operation family.
#pragma once

#include <string>

#include "storesvc/IOperBase.h"

namespace storesvc {

class nvr_operator : public IOperBase {
 public:
  nvr_operator() = default;

  // Scratch text of a deletion, cleared by each one and never handed out.
  std::string workText;
};

}  // namespace storesvc
