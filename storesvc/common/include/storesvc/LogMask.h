// Secrets out of texts that go into log lines.
#pragma once

#include <string>

namespace storesvc {

// The text with every secret it carries replaced by "******": the content of
// elements and the values of attributes whose name holds "password", "passwd"
// or "pwd" (any case; DevicePassword, pargossPassword, envrPassword,
// StoreDevicePassWord ...), the user part of "scheme://user:password@host",
// and the values of such-named URL parameters. Works on broken documents too,
// since failed parses are logged as well.
std::string maskSecretsForLog(const std::string& text);

}  // namespace storesvc
