/*
 * Reads a text file of settings into the caller's struct. Load ties each known name to a pointer
 * to its field, then goes through the file line by line: the comment is cut off, the rest is split
 * and trimmed, and the value is written straight into the field, a port by way of ParsePort, a
 * text as it stands. The first line it cannot take ends the load with an error naming the path and
 * line number; what earlier lines set stays in the struct.
 */
#include "PlatformSettings.h"

#include <cstdlib>
#include <fstream>
#include <map>

namespace testbed {

namespace {

// The carriage return counts as blank, so a file with Windows line ends reads the same. Text of
// blanks alone gives an empty string.
std::string Trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return std::string();
  return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

// strtol stops at the first character it cannot use, so `end` has to reach the terminator: "12a"
// stops at the "a" and is refused. A number too large for long comes back as the type's limit and
// fails the range check. `port` is written only on success.
bool ParsePort(const std::string& text, int& port) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 0 || value > 65535) return false;
  port = static_cast<int>(value);
  return true;
}

}  // namespace

bool PlatformSettings::Load(const std::string& path, PlatformSettings& out, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read the settings file " + path;
    return false;
  }
  const std::map<std::string, int*> ports{{"front_port", &out.frontPort},
                                          {"media_port", &out.mediaPort},
                                          {"storage_port", &out.storagePort},
                                          {"websocket_port", &out.websocketPort},
                                          {"decoder_port", &out.decoderPort},
                                          {"vms_port", &out.vmsPort},
                                          {"sso_port", &out.ssoPort},
                                          {"sso_login_port", &out.ssoLoginPort},
                                          {"openapi_port", &out.openApiPort},
                                          {"search_port", &out.searchPort},
                                          {"gateway_port", &out.gatewayPort},
                                          {"recordings_port", &out.recordingsPort},
                                          {"cascade_port", &out.cascadePort},
                                          {"wall_port", &out.wallPort},
                                          {"wall_app_port", &out.wallAppPort},
                                          {"case_tool_port", &out.caseToolPort}};
  const std::map<std::string, std::string*> texts{{"gateway_user", &out.gatewayUser},
                                                  {"gateway_password", &out.gatewayPassword},
                                                  {"storage_user", &out.storageUser},
                                                  {"storage_password", &out.storagePassword},
                                                  {"decoder_user", &out.decoderUser},
                                                  {"decoder_password", &out.decoderPassword},
                                                  {"sso_user", &out.ssoUser},
                                                  {"sso_password", &out.ssoPassword}};
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Without a "#", find gives npos and substr keeps the whole line. "front_port = 19080  #
    // trailing" is cut and trimmed to "front_port = 19080"; a line of comment alone becomes empty
    // and is skipped, yet still counts in `number`.
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    // The split is at the first "=", so a value may hold more of them. When a name is given twice,
    // the later line overwrites the earlier one.
    const size_t equals = line.find('=');
    const std::string name = Trim(line.substr(0, equals));
    const std::string value = equals == std::string::npos ? std::string() : Trim(line.substr(equals + 1));
    const std::string where = path + ":" + std::to_string(number) + ": ";
    if (auto port = ports.find(name); port != ports.end() && equals != std::string::npos) {
      if (!ParsePort(value, *port->second)) {
        error = where + "\"" + value + "\" is not a port (0 to 65535)";
        return false;
      }
    } else if (auto text = texts.find(name); text != texts.end() && equals != std::string::npos) {
      *text->second = value;
    } else {
      // A known name without "=" lands here too, as both branches above ask for one.
      error = where + "unknown setting \"" + name + "\"";
      return false;
    }
  }
  return true;
}

}  // namespace testbed
