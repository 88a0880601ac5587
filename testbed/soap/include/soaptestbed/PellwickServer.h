// The platform's single-sign-on service (its SOAP half), for pellwick.
#pragma once

#include "soaptestbed/SoapTestServer.h"

namespace soaptestbed {

class PellwickServer : public SoapTestServer {
 public:
  PellwickServer();
  // The "return" text (a result document) of every operation; nullopt
  // leaves it out.
  void SetResult(std::optional<std::string> result);
  std::optional<std::string> Result() const;
  // A result document: head with `code` (none when null), one row with
  // these attributes (no rows when null).
  static std::string Document(const char* code, const Fields* row, bool withTable = true);

 private:
  std::optional<std::string> result_;
};

}  // namespace soaptestbed
