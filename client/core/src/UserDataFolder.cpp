/*
 * Finds the user's state folder for the client, creates it and limits it to its owner.
 */
#include "core/UserDataFolder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

std::string GetUserDataFolder() {
  namespace fs = std::filesystem;
  fs::path base;
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state == '/') {
    base = state;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
    base = fs::path(home) / ".local" / "state";
  } else {
    return {};
  }
  const fs::path folder = base / "Kavrel";
  std::error_code ec;
  fs::create_directories(folder, ec);
  // A failed create needs no check of its own: chmod fails on a missing folder.
  if (chmod(folder.c_str(), S_IRWXU) != 0) return {};
  return folder.string() + "/";
}
