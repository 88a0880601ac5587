/*
 * Keeps one archive destination and turns it into a folder that can be written to. SetLocation
 * decides what kind of destination it was given, QueryPath resolves that kind to a folder and
 * creates it, and AddFile hands the same record to the export library. The list they share holds
 * one entry or none; while it is empty, QueryPath returns an empty string and AddFile returns
 * 1019.
 */
#include "pictures/ArchiveTarget.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "pictures/ArchiveExportLib.h"

namespace {

constexpr int kLocalFolder = 1;
constexpr int kArchiveId = 2;
constexpr int kStoragePath = 10;

// A copy takes the path cut to 4094 characters.
ARCHIVE_LOCATION CopyOf(const ARCHIVE_LOCATION& from) {
  ARCHIVE_LOCATION to = NewArchiveLocation();
  to.type = from.type;
  to.id = from.id;
  to.reserved = from.reserved;
  size_t length = strnlen(from.path, sizeof(from.path));
  if (length > 4094) length = 4094;
  std::memcpy(to.path, from.path, length);
  return to;
}

// An archive id is read only from a text of digits alone: a folder such as
// "2024cases" is a folder, not archive 2024.
int DigitsValue(const char* text) {
  // Nine digits at most keep the value inside an int. Zero means "not an id", so a folder named
  // "000" stays a folder.
  if (*text == '\0' || std::strlen(text) > 9) return 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return 0;
  }
  return std::atoi(text);
}

}  // namespace

ARCHIVE_LOCATION NewArchiveLocation() {
  ARCHIVE_LOCATION location;
  std::memset(&location, 0, sizeof(location));
  location.id = -1;
  return location;
}

int CArchiveTarget::LoadDefault() {
  ARCHIVE_LOCATION location = m_locations.empty() ? NewArchiveLocation() : m_locations.front();
  // The current location is passed in as the starting point; on failure it stays in force
  // unchanged.
  if (CArchiveExportLib::Instance().GetDefaultDir(&location) != 0) return 0;
  location.path[sizeof(location.path) - 1] = '\0';
  SetLocation(location);
  return 1;
}

void CArchiveTarget::SetLocation(const ARCHIVE_LOCATION& given) {
  m_locations.clear();
  ARCHIVE_LOCATION location = CopyOf(given);
  // Only type 0 is classified, an id before any path. With no id, path "2024" becomes archive
  // 2024, while an empty path leaves the target unset.
  if (location.type == 0) {
    if (location.id > 0) {
      location.type = kArchiveId;
      location.path[0] = '\0';
    } else if (location.path[0] == '\0') {
      return;
    } else if (int id = DigitsValue(location.path); id > 0) {
      location.type = kArchiveId;
      location.id = id;
    } else if (strncasecmp(location.path, "fennow", 6) == 0) {
      location.type = kStoragePath;
    } else {
      location.type = kLocalFolder;
    }
  }
  m_locations.push_back(location);
}

std::string CArchiveTarget::QueryPath(int kind, int* result) {
  if (m_locations.empty()) return {};
  ARCHIVE_LOCATION& location = m_locations.front();
  std::string folder;
  int answer = 0;
  if (location.type == kArchiveId) {
    char buffer[1024] = {};
    answer = CArchiveExportLib::Instance().QueryPath(location.id, 0, buffer, sizeof buffer);
    buffer[sizeof buffer - 1] = '\0';
    if (answer == 0) folder = buffer;
  } else if (location.type == kStoragePath) {
    std::string buffer(4096, '\0');
    answer = CArchiveExportLib::Instance().QueryUrl(location.path, kind, buffer.data(), 4096);
    if (answer == 0) folder = buffer.c_str();
  } else {
    folder = location.path;
  }
  if (result != nullptr) *result = answer;
  // Separators are changed in a copy, so the caller gets the folder as resolved. The error code
  // overload keeps a failed creation from throwing.
  if (answer == 0 && !folder.empty() && std::strstr(location.path, "://") == nullptr) {
    std::string local = folder;
    for (char& c : local) {
      if (c == '\\') c = '/';
    }
    std::error_code error;
    std::filesystem::create_directories(local, error);
  }
  return folder;
}

int CArchiveTarget::AddFile(const std::string& file) {
  if (m_locations.empty()) return 1019;
  ARCHIVE_LOCATION out = NewArchiveLocation();
  return CArchiveExportLib::Instance().AddFile(file.c_str(), -1, &m_locations.front(), &out);
}
