/*
 * Checks each environment variable before its value is used: a malformed token is logged and
 * withheld, while a malformed timeout falls back to the default without a message.
 */
#include "RostavelSettings.h"

#include <cstdlib>

#include "mirrel/mirrel.h"

namespace {

bool IsTokenForm(const std::string& token) {
  if (token.size() != 32) return false;
  for (char c : token) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> RostavelSettings::DefaultToken() {
  const char* value = std::getenv("ROSTAVEL_DEFAULT_TOKEN");
  if (value == nullptr || *value == '\0') return std::nullopt;
  std::string token(value);
  if (!IsTokenForm(token)) {
    mirrel_write(MIRREL_ERROR, "Rostavel", "ROSTAVEL_DEFAULT_TOKEN is not 32 lower-case hexadecimal digits; ignored");
    return std::nullopt;
  }
  return token;
}

long RostavelSettings::StallTimeoutSeconds() {
  const char* value = std::getenv("ROSTAVEL_STALL_TIMEOUT");
  if (value != nullptr) {
    char* end = nullptr;
    long seconds = std::strtol(value, &end, 10);
    // The whole text must be one positive number: "90" gives 90, while "90s", "0" and "-5" all
    // give 60.
    if (end != value && *end == '\0' && seconds > 0) return seconds;
  }
  return 60;
}
