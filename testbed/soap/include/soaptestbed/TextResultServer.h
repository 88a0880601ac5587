// A stand-in whose operations all answer with one "return" text.
#pragma once

#include "soaptestbed/SoapTestServer.h"

namespace soaptestbed {

class TextResultServer : public SoapTestServer {
 public:
  using SoapTestServer::SoapTestServer;
  // The "return" text of every operation; nullopt leaves it out.
  void SetResult(std::optional<std::string> result);
  std::optional<std::string> Result() const;

  // For the operation handlers: records the request and sets `out` to the
  // result text (or answers with the fault set by SetFault).
  static int Answer(struct soap* soap, std::string*& out);

 private:
  std::optional<std::string> result_;
};

}  // namespace soaptestbed
