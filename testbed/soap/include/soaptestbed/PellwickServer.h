// The platform's single-sign-on service (its SOAP half), for pellwick.
#pragma once

#include "soaptestbed/TextResultServer.h"

namespace soaptestbed {

class PellwickServer : public TextResultServer {
 public:
  PellwickServer();
  // A result document (the "return" text): head with `code` (none when null), one row with
  // these attributes, escaped (no rows when null).
  static std::string Document(const char* code, const Fields* row, bool withTable = true);
};

}  // namespace soaptestbed
