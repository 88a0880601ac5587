// Where a file goes in the work archive: a list of locations of which only
// the first is used.
#pragma once

#include <string>
#include <vector>

#include "elmscar/elmscar.h"

// A new record: type 0, id -1, empty path, reserved 0.
ARCHIVE_LOCATION NewArchiveLocation();

class CArchiveTarget {
 public:
  // 1 when the library gave a default location, else 0.
  int LoadDefault();
  // Types a location of type 0 before storing it (see the source).
  void SetLocation(const ARCHIVE_LOCATION& location);
  // The archive folder for kind 5, empty on failure; result gets the
  // library's answer (0 for a local folder).
  std::string QueryPath(int kind, int* result);
  // The library's answer, 1019 without a location.
  int AddFile(const std::string& file);

  const std::vector<ARCHIVE_LOCATION>& Locations() const { return m_locations; }

 private:
  std::vector<ARCHIVE_LOCATION> m_locations;
};
