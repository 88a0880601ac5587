// The platform's video-management service for clients, for gemmroth.
#pragma once

#include "soaptestbed/SoapTestServer.h"

namespace soaptestbed {

class GemmrothServer : public SoapTestServer {
 public:
  GemmrothServer();
  // The "return" text of every operation; nullopt leaves it out.
  void SetResult(std::optional<std::string> result);
  std::optional<std::string> Result() const;

 private:
  std::optional<std::string> result_;
};

}  // namespace soaptestbed
