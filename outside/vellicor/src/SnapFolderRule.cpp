#include "SnapFolderRule.h"

#include "markup/Markup.h"

namespace {

// The client's own defaults, used when its settings file names no folder.
const char kDefaultPictureFolder[] = "C:\\Kavrel\\PlatPlayer\\Picture\\";
const char kDefaultRecordFolder[] = "C:\\Kavrel\\PlatPlayer\\Record\\";
// The client keeps each folder in a field of this width.
constexpr size_t kFolderField = 512;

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
    const bool startsPart = at == 0 || folder[at - 1] == '/';
    const bool endsPart = at + 2 == folder.size() || folder[at + 2] == '/';
    if (startsPart && endsPart) return true;
  }
  return false;
}

}  // namespace

SNAP_FOLDERS ReadSnapFolders(const std::string& programPath) {
  const std::string clientFolder = FolderOf(FolderOf(Slashed(programPath)));
  std::string picture = kDefaultPictureFolder;
  std::string record = kDefaultRecordFolder;
  // The client's settings file, "KavrelConfig.xml" beside the client
  // program: its "SnapConfig" names both folders, picture first.
  CMarkup xml;
  if (xml.Load(clientFolder + "KavrelConfig.xml") && xml.FindElem("KavrelConfig")) {
    xml.IntoElem();
    if (xml.FindElem("SnapConfig")) {
      xml.IntoElem();
      if (xml.FindElem("PicPath")) picture = xml.GetData().substr(0, kFolderField - 1);
      if (xml.FindElem("RecPath")) record = xml.GetData().substr(0, kFolderField - 1);
    }
  }
  return SNAP_FOLDERS{NormalFolder(picture), NormalFolder(record)};
}

std::string NormalFolder(const std::string& folder) {
  std::string out = Slashed(folder);
  if (!out.empty() && out.back() != '/') out += '/';
  return out;
}

std::string AllowedFolder(const std::string& asked, const std::string& configured) {
  const std::string folder = NormalFolder(asked);
  const std::string base = NormalFolder(configured);
  if (base.empty()) return base;
  if (folder.compare(0, base.size(), base) == 0 && !HasParentStep(folder)) return folder;
  return base;
}
