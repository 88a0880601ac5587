// Logins to the access gateway for the record-search handle's gateway
// searches.
#pragma once

#include "pargoss/pargoss_client.h"
#include "storesvc/pargoss_server_info.h"

namespace storesvc {

// The login record of `server`: address, user and password zero-filled in
// their fields, the port, every other byte 0 (the user-data slot too). False,
// with the record untouched, when a text does not fit its field: an address
// cut short would log in to another host.
bool fillPargossLogin(const pargoss_server_info& server, PARGOSS_LOGIN_INFO& record);

// Logs in; the login id (0 or more), kLoginRefusedInput when a text does not
// fit the login record, or -1 when the gateway refuses, after an error line
// naming the gateway (never the password).
constexpr int kLoginRefusedInput = -3;
int pargossLogin(const pargoss_server_info& server, const char* fn);

// Logs out `login` (ignored when negative); false when the library refuses.
bool pargossLogout(int login, const char* fn);

}  // namespace storesvc
