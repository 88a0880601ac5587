// File names as the programs give them: either separator, any letter case.
#pragma once

#include <string>

// The existing file that `path` names, matching each part without regard
// to case; a relative path is tried from the current folder, then from the
// program's folder. Empty when there is none.
std::string SkinResolvePath(const std::string& path);
std::string SkinFolderOf(const std::string& path);
