// The entries of a folder as the pickers list them.
#pragma once

#include <string>
#include <vector>

struct FolderEntry {
  std::string name;  // UTF-8, as on disk
  bool folder = false;
};

// Sub-folders first, then the files matching one of `patterns` (";"
// separated, any case; empty lists no files), each group sorted; hidden
// entries are left out.
std::vector<FolderEntry> ListFolder(const std::string& folder, const std::string& patterns);
bool IsFolder(const std::string& path);
bool IsFile(const std::string& path);
// "/a/b" -> "/a"; "/" stays.
std::string ParentFolder(const std::string& folder);
std::string JoinPath(const std::string& folder, const std::string& name);
// Backslashes become slashes; a trailing slash goes.
std::string NormalisePath(const std::string& path);
std::string CurrentFolder();

class CSkinCtrl;
// Fills a one-column list with the entries, the name in the cell control
// `cellName`; texts are shown as GBK.
void FillEntryList(CSkinCtrl* list, const std::vector<FolderEntry>& entries, const char* cellName);
