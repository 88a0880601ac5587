/*
 * Reads the configured picture and record folders, and decides whether a folder asked for may be
 * used in place of a configured one. Folders are first given forward slashes and a slash at the
 * end, and the prefix test in AllowedFolder relies on that form.
 */
#include "SnapFolderRule.h"

#include "core/ClientConfigMgr.h"
#include "core/SnapConfigInfo.h"

namespace {

std::string Slashed(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

// The folder holding a file or folder, "/"-ended: "/a/b/c" and "/a/b/c/" give "/a/b/".
std::string FolderOf(std::string path) {
  if (!path.empty() && path.back() == '/') path.pop_back();
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

bool HasParentStep(const std::string& folder) {
  for (size_t at = folder.find(".."); at != std::string::npos; at = folder.find("..", at + 1)) {
    // Only a whole part counts: "/a/../b/" has a parent step, "/a..b/" has none.
    const bool startsPart = at == 0 || folder[at - 1] == '/';
    const bool endsPart = at + 2 == folder.size() || folder[at + 2] == '/';
    if (startsPart && endsPart) return true;
  }
  return false;
}

}  // namespace

SNAP_FOLDERS ReadSnapFolders(const std::string& programPath) {
  // Two levels up: "/x/bin/prog" gives "/x/bin/", then "/x/".
  const std::string clientFolder = FolderOf(FolderOf(Slashed(programPath)));
  CClientConfigMgr* config = CClientConfigMgr::GetInstance();
  config->LoadConfig(clientFolder);
  SNAP_CONFIG_INFO snap;
  config->GetSnapConfig(snap);
  return SNAP_FOLDERS{NormalFolder(snap.pictureFolder), NormalFolder(snap.recordFolder)};
}

std::string NormalFolder(const std::string& folder) {
  std::string out = Slashed(folder);
  if (!out.empty() && out.back() != '/') out += '/';
  return out;
}

std::string AllowedFolder(const std::string& asked, const std::string& configured) {
  const std::string folder = NormalFolder(asked);
  const std::string base = NormalFolder(configured);
  // An empty base would be a prefix of every folder and let them all through.
  if (base.empty()) return base;
  // The slash ending the base keeps "/snap2/" from passing for "/snap". "/snap/../x/" has the
  // prefix but leads out of it, hence the second test.
  if (folder.compare(0, base.size(), base) == 0 && !HasParentStep(folder)) return folder;
  return base;
}
