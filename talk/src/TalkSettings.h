// The library's settings from the host's configuration: the account of the
// access-gateway login. Nothing is built in: without the values the login
// goes out empty and the gateway refuses it.
#pragma once

#include <string>

namespace talk {

struct TalkAccount {
  std::string user;
  std::string password;
};

// Registry HKEY_CURRENT_USER\Software\Kavrel\Parlune, values "PargossUser"
// and "PargossPassword".
TalkAccount ReadTalkAccount();

}  // namespace talk
