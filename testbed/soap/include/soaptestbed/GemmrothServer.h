// The platform's video-management service for clients, for gemmroth.
#pragma once

#include "soaptestbed/TextResultServer.h"

namespace soaptestbed {

class GemmrothServer : public TextResultServer {
 public:
  GemmrothServer();
};

}  // namespace soaptestbed
