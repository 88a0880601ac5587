// The single-sign-on web-form login: fetch the login page, scrape its
// session cookie and hidden fields, post the form with the password digest
// the page's script would compute, take the granting ticket from the
// "CASTGC" cookie of the answer.
#pragma once

#include "CasLoginSession.h"

namespace pellwick {

struct CasLoginRequest {
  const char* server;      // "host:port" or "host"
  bool https;
  const char* user;        // ANSI code page
  const char* password;    // clear, or the first digest
  const char* clientIP;
  const char* clientMAC;
  bool newMode;
  bool passwordIsDigest;
};

// 0 with the ticket in tgtOut (cut to tgtLen - 1 bytes after the last whole
// character), -1 on any failure (tgtOut untouched), and for a null or empty
// buffer. Nothing secret is written anywhere.
int LoginByPwd(const CasLoginRequest& request, CasLoginSession& session, char* tgtOut, int tgtLen);

}  // namespace pellwick
