/*
 * Logs in to and out of the gateway with a server record made of strings. The login first copies
 * the strings into the client's fixed-width record, and sends nothing if one does not fit. The
 * number it returns is the one to hand to the logout later; negative numbers mean that no login
 * exists.
 */
#include "storesvc/PargossLogin.h"

#include <cstring>

#include "storesvc/SearchLog.h"

namespace storesvc {

namespace {

// Strictly less, to keep one byte for the terminating zero: a field of 16 bytes takes at most 15
// characters.
bool fits(const std::string& text, size_t width) { return text.size() < width; }

}  // namespace

bool fillPargossLogin(const pargoss_server_info& server, PARGOSS_LOGIN_INFO& record) {
  if (!fits(server.ip, sizeof record.address) || !fits(server.user, sizeof record.user) ||
      !fits(server.password, sizeof record.password)) {
    return false;
  }
  // The copies below bring no terminator, so the zeroing supplies it. It comes after the length
  // checks, so a refused input leaves the record untouched.
  std::memset(&record, 0, sizeof record);
  std::memcpy(record.address, server.ip.data(), server.ip.size());
  std::memcpy(record.user, server.user.data(), server.user.size());
  std::memcpy(record.password, server.password.data(), server.password.size());
  record.port = server.port;
  return true;
}

int pargossLogin(const pargoss_server_info& server, const char* fn) {
  PARGOSS_LOGIN_INFO record;
  if (!fillPargossLogin(server, record)) {
    HALV_LOG_ERR(fn, -3, "input pargossinfoXml Error, pargossIp, pargossUser or pargossPassword too long, pargossIp=%s",
                 server.ip.c_str());
    return kLoginRefusedInput;
  }
  PARGOSS_LOGIN_ANSWER answer{};
  const int login = PARGOSS_Login(&record, &answer);
  // Login number 0 is valid; a test for zero or less would lose that session.
  if (login < 0) {
    HALV_LOG_ERR(fn, -5, "PARGOSS_Login fail, pargossIp=%s, pargossPort=%d, pargossUser=%s, PARGOSS_GetLastError=%d",
                 server.ip.c_str(), server.port, server.user.c_str(), PARGOSS_GetLastError());
    return -1;
  }
  return login;
}

bool pargossLogout(int login, const char* fn) {
  // A login that never succeeded counts as logged out, so cleanup code can call this
  // unconditionally.
  if (login < 0) return true;
  if (PARGOSS_Logout(login) == 0) return true;
  HALV_LOG_ERR(fn, -1, "PARGOSS_Logout fail, loginId=%d, PARGOSS_GetLastError=%d", login, PARGOSS_GetLastError());
  return false;
}

}  // namespace storesvc
