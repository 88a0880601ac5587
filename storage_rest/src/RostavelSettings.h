// Settings of the library, read from the environment at each call:
//   ROSTAVEL_DEFAULT_TOKEN  the access token used when a caller gives neither
//                           user name nor password (32 lower-case hex digits;
//                           no value is built in)
//   ROSTAVEL_STALL_TIMEOUT  seconds a transfer may move no byte before it is
//                           given up (default 60)
#pragma once

#include <optional>
#include <string>

class RostavelSettings {
 public:
  // The configured token, or nothing when it is unset or malformed.
  static std::optional<std::string> DefaultToken();
  static long StallTimeoutSeconds();
};
