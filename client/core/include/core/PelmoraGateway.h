// The two gateway calls of a "pelmora" launch: is this launch allowed, and
// which integration platform (address and account) does the app use. Both
// are signed GETs to the gateway the launch request names.
#pragma once

#include <string>

#include <cstdint>

#include "core/PelmoraLaunchParam.h"

struct JEXLO_LOGIN_INFO {
  std::string address;
  int32_t port = 0;
  std::string userName;
  std::string password;  // never logged
};

// 1 when the gateway accepts the launch; otherwise 0 after reporting the
// gateway's message (or the answer text) with ReportLaunchError.
int GetAgreementByPelmora(const std::string& time, const std::string& timeSecret,
                          const PELMORA_LAUNCH_PARAM& param);
// 1 with `info` filled, from the cache or from the gateway; 0 when the
// answer cannot be read.
int GetJexloInfoByPelmora(const PELMORA_LAUNCH_PARAM& param, JEXLO_LOGIN_INFO& info);
// True for a host text that can only name a host: letters, digits, ".",
// "-", "_", ":" and "[" "]" for an IPv6 address; a port of 1 to 5 digits.
bool IsValidGatewayHost(const std::string& host);
bool IsValidGatewayPort(const std::string& port);
// Whether a signed call (it carries an HMAC of the app secret) may go to
// this gateway: a valid host and port and, when the setting KAVREL_GATEWAYS
// is present, one it lists (comma-separated "host:port" or "host" items).
// Without the setting every valid gateway a launch request names is taken.
bool IsAllowedGateway(const std::string& host, const std::string& port);
