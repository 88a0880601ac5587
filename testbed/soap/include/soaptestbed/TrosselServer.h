// The platform's user and user-authorisation services, for trossel.
#pragma once

#include "soaptestbed/SoapTestServer.h"

namespace soaptestbed {

class TrosselServer : public SoapTestServer {
 public:
  TrosselServer();
  // The user record getUser answers with; nullopt answers without "return".
  void SetUser(std::optional<Fields> user);
  std::optional<Fields> User() const;
  // The "return" text of findAuthCodes; nullopt leaves it out.
  void SetAuthCodes(std::optional<std::string> codes);
  std::optional<std::string> AuthCodes() const;

 private:
  std::optional<Fields> user_;
  std::optional<std::string> authCodes_;
};

}  // namespace soaptestbed
