// The account the login tests log in with.
#pragma once

namespace logintest {

constexpr const char* kUser = "operator1";
constexpr const char* kPassword = "Passw0rd!x";
constexpr const char* kIp = "10.1.2.3";
constexpr const char* kMac = "00-11-22-33-44-55";

}  // namespace logintest
