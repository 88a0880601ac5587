/*
 * Reads the worker's test settings from environment variables, replacing values below their lower
 * limit.
 */
#include "VellicorSettings.h"

#include <cstdlib>

namespace {

// The whole text must be a decimal number: "12x" gives the fallback, as does an unset or empty
// variable.
int EnvInt(const char* name, int fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  return *end == '\0' ? static_cast<int>(value) : fallback;
}

}  // namespace

VELLICOR_SETTINGS ReadVellicorSettings() {
  VELLICOR_SETTINGS s;
  s.errorCode = EnvInt("VELLICOR_TEST_ERROR", 0);
  s.stall = EnvInt("VELLICOR_TEST_STALL", 0) == 1;
  s.silentAfterMs = EnvInt("VELLICOR_TEST_SILENT_MS", -1);
  s.clockRate = EnvInt("VELLICOR_TEST_CLOCK_RATE", 1);
  if (s.clockRate < 1) s.clockRate = 1;
  s.testPicture = EnvInt("VELLICOR_TEST_PICTURE", 0) == 1;
  s.cascadeAnswerMs = EnvInt("VELLICOR_CASCADE_ANSWER_MS", s.cascadeAnswerMs);
  // Zero or a negative wait returns to the default instead of being raised to 1.
  if (s.cascadeAnswerMs < 1) s.cascadeAnswerMs = 30000;
  return s;
}
