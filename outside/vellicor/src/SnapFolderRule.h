// Where the worker may write snapshots and clips: into the folders the
// client configured, never into a folder a command names on its own (a
// launch request can carry one from a web page).
#pragma once

#include <string>

struct SNAP_FOLDERS {
  std::string picture;  // "/"-separated, ending in "/"
  std::string record;
};

// The picture and clip folders of the client whose program folder holds the
// worker's folder: the program path as the client started it,
// "<client folder>/Vellicor/Vellicor".
SNAP_FOLDERS ReadSnapFolders(const std::string& programPath);
// A folder as the worker writes into it: "\" read as "/", ending in "/".
std::string NormalFolder(const std::string& folder);
// `asked` when it is `configured` or a folder beneath it reached without
// "..", else `configured`.
std::string AllowedFolder(const std::string& asked, const std::string& configured);
