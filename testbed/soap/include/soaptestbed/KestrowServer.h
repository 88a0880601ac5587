// The platform's operation-log service, for kestrow.
#pragma once

#include "soaptestbed/TextResultServer.h"

namespace soaptestbed {

class KestrowServer : public TextResultServer {
 public:
  KestrowServer();
};

}  // namespace soaptestbed
