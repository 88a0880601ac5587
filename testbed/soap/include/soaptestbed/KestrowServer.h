// The platform's operation-log service, for kestrow.
#pragma once

#include "soaptestbed/SoapTestServer.h"

namespace soaptestbed {

class KestrowServer : public SoapTestServer {
 public:
  KestrowServer();
  // The "return" text of save; nullopt leaves it out.
  void SetResult(std::optional<std::string> result);
  std::optional<std::string> Result() const;

 private:
  std::optional<std::string> result_;
};

}  // namespace soaptestbed
