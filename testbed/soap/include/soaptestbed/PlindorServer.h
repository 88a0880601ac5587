// The platform's tool service, current protocol, for plindor.
#pragma once

#include "soaptestbed/SoapTestServer.h"
#include "soaptestbed/ToolAnswer.h"

namespace soaptestbed {

class PlindorServer : public SoapTestServer {
 public:
  PlindorServer();
  void SetAnswer(const ToolAnswer& answer);
  ToolAnswer Answer() const;

 private:
  ToolAnswer answer_;
};

}  // namespace soaptestbed
