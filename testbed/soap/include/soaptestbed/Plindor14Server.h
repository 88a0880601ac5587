// The platform's tool service, older protocol, for plindor14.
#pragma once

#include "soaptestbed/SoapTestServer.h"
#include "soaptestbed/ToolAnswer.h"

namespace soaptestbed {

class Plindor14Server : public SoapTestServer {
 public:
  Plindor14Server();
  void SetAnswer(const ToolAnswer& answer);
  ToolAnswer Answer() const;

 private:
  ToolAnswer answer_;
};

}  // namespace soaptestbed
