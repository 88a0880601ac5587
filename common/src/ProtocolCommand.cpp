/*
 * Cuts the program out of a command line: the text between leading quotes, else up to the first
 * "exe" in any case, else up to the first blank.
 */
#include "common/ProtocolCommand.h"

#include <algorithm>
#include <cctype>

std::string ProgramOfCommand(const std::string& command) {
  const size_t start = command.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  if (command[start] == '"') {
    const size_t end = command.find('"', start + 1);
    return end == std::string::npos ? "" : command.substr(start + 1, end - start - 1);
  }
  // Lowered byte by byte, so positions found here also fit command, whose own case is returned.
  std::string lower = command;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const size_t exe = lower.find("exe", start);
  if (exe != std::string::npos) return command.substr(start, exe + 3 - start);
  const size_t blank = command.find_first_of(" \t", start);
  return command.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
}
