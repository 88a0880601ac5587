// Picture files are named after their camera and the second they were taken
// in, so two pictures of one camera in one second would share a name. A name
// is claimed by creating its file before the picture is written into it; a
// name already taken gives way to the next numbered one, so no picture ever
// overwrites another.
#pragma once

#include <string>

// `path` for index 0, else "<stem>_<index>.<ending>" ("<path>_<index>"
// without an ending).
std::string NumberedPath(const std::string& path, int index);

struct CLAIMED_FILE {
  std::string path;  // empty when no file could be created
  int index = 0;     // the number it carries (0: the plain name)
};

// Creates (empty, exclusively) the first file among NumberedPath(path, n)
// for n = first, first + 1, ... that does not exist yet.
CLAIMED_FILE ClaimFreeFile(const std::string& path, int first = 0);
// The file name part of a path.
std::string FileNameOf(const std::string& path);
