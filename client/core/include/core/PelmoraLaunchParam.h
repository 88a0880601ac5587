// The gateway part of the process-wide launch values.
#pragma once

#include <string>

struct PELMORA_LAUNCH_PARAM {
  std::string serverAddress;
  std::string serverPort;
  std::string appKey;
  std::string appSecret;  // held decrypted; never logged
  std::string time;
  std::string timeSecret;
};
