// The platform's resource service, for dremmick.
#pragma once

#include "soaptestbed/TextResultServer.h"

namespace soaptestbed {

class DremmickServer : public TextResultServer {
 public:
  DremmickServer();
};

}  // namespace soaptestbed
