// The key tables of the launch parsers: one handler per lower-case key.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>

#include "codepage/codepage.h"
#include "core/CmdLineSyntax.h"

// A handler returns false to refuse the request.
using LaunchKeyHandler = std::function<bool(const std::string& value)>;
using LaunchKeyTable = std::unordered_map<std::string, LaunchKeyHandler>;

// Applies the body's items in order, skipping unknown keys; 0 at the first
// refused item (later items are not read), else 1.
inline int ApplyLaunchItems(const std::string& body, const LaunchKeyTable& table) {
  for (const LAUNCH_ITEM& item : ReadLaunchItems(body)) {
    auto handler = table.find(item.key);
    if (handler != table.end() && !handler->second(item.value)) return 0;
  }
  return 1;
}

template <size_t N>
LaunchKeyHandler SetText(char (&field)[N]) {
  return [&field](const std::string& value) {
    codepage::CopyField(field, value);
    return true;
  };
}

inline LaunchKeyHandler SetText(std::string& field) {
  return [&field](const std::string& value) {
    field = value;
    return true;
  };
}

template <typename Int>
LaunchKeyHandler SetNumber(Int& field) {
  return [&field](const std::string& value) {
    field = static_cast<Int>(LaunchAtoi(value));
    return true;
  };
}

// A switch that only the value 1 turns on: 1 for "1", 0 for anything else.
template <typename Int>
LaunchKeyHandler SetFlagOfOne(Int& field) {
  return [&field](const std::string& value) {
    field = static_cast<Int>(LaunchAtoi(value) == 1 ? 1 : 0);
    return true;
  };
}

// A field only the value "0" changes: to 0; any other value leaves it.
template <typename Int>
LaunchKeyHandler ClearOnZero(Int& field) {
  return [&field](const std::string& value) {
    if (value == "0") field = 0;
    return true;
  };
}

// The platform address and port items: an empty address or a port below 1
// refuses the request, logged as "<parser> <key> not find".
LaunchKeyHandler RequireAddress(char (&field)[16], const char* parser, const char* key);
LaunchKeyHandler RequirePort(int32_t& field, const char* parser, const char* key);
