/*
 * Builds the handlers that can refuse a launch request. Each keeps a reference to its field and
 * the bare parser and key pointers, so all three must outlive the handler.
 */
#include "LaunchKeyTable.h"

#include "LaunchLog.h"

namespace {

void LogMissing(const char* parser, const char* key) {
  const std::string where = std::string("CCmdLineParseMgr::") + parser;
  LAUNCH_LOG(MIRREL_ERROR, where.c_str(), "%s %s not find", parser, key);
}

}  // namespace

LaunchKeyHandler RequireAddress(char (&field)[16], const char* parser, const char* key) {
  return [&field, parser, key](const std::string& value) {
    if (value.empty()) {
      LogMissing(parser, key);
      return false;
    }
    codepage::CopyField(field, value);
    return true;
  };
}

LaunchKeyHandler RequirePort(int32_t& field, const char* parser, const char* key) {
  return [&field, parser, key](const std::string& value) {
    // The number is stored before the test, so a refused port still ends up in the field.
    field = LaunchAtoi(value);
    if (field < 1) {
      LogMissing(parser, key);
      return false;
    }
    return true;
  };
}
