// The platform's resource service, for dremmick.
#pragma once

#include "soaptestbed/SoapTestServer.h"

namespace soaptestbed {

class DremmickServer : public SoapTestServer {
 public:
  DremmickServer();
  // The "return" text of findDynRes; nullopt leaves it out.
  void SetResult(std::optional<std::string> result);
  std::optional<std::string> Result() const;

 private:
  std::optional<std::string> result_;
};

}  // namespace soaptestbed
