// The work archive over a folder tree. Locations are folders: an archive id
// names "archives/<id>", a storage-server path names its local mirror under
// "storage/". Registered files are listed in "index.txt".
#include "elmscar/elmscar.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

namespace fs = std::filesystem;

namespace {

// Keeps reads of the default location and appends to the index apart within this process.
std::mutex g_lock;

// Read from the environment at each call. An empty ELMSCAR_ROOT counts as unset, and without HOME
// the root is "/tmp/.elmscar".
fs::path Root() {
  if (const char* root = std::getenv("ELMSCAR_ROOT"); root != nullptr && *root != '\0') return root;
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : "/tmp") / ".elmscar";
}

// The size must cover the closing zero: a text of 10 characters needs 11. A buffer that is too
// small is left untouched.
int32_t Answer(const std::string& text, char* buffer, int32_t size) {
  if (buffer == nullptr || size <= 0) return ELMSCAR_ERR_ARGUMENT;
  if (text.size() + 1 > static_cast<size_t>(size)) return ELMSCAR_ERR_SMALL_BUFFER;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return 0;
}

void CopyPath(ARCHIVE_LOCATION* location, const std::string& path) {
  // Keeps at most 4095 bytes. strncpy writes no zero when it cuts a longer path, so the next line
  // sets one.
  std::strncpy(location->path, path.c_str(), sizeof(location->path) - 1);
  location->path[sizeof(location->path) - 1] = '\0';
}

// The part of a storage-server path after its scheme and host, as relative
// folders; empty when a part would leave the mirror.
fs::path MirrorPart(const std::string& url) {
  std::string rest = url;
  if (size_t scheme = rest.find("://"); scheme != std::string::npos) rest = rest.substr(scheme + 3);
  for (char& c : rest) {
    if (c == '\\') c = '/';
    if (c == ':') c = '_';
  }
  fs::path out;
  for (const fs::path& part : fs::path(rest)) {
    std::string name = part.string();
    // A "/" part must be skipped, because appending an absolute path would replace everything
    // collected so far.
    if (name.empty() || name == "/" || name == ".") continue;
    if (name == "..") return {};
    out /= name;
  }
  return out;
}

}  // namespace

extern "C" {

int32_t Zulvo_InitLib(void) {
  std::error_code error;
  // A root that already exists is no error, so repeated calls succeed.
  fs::create_directories(Root(), error);
  return error ? ELMSCAR_ERR_IO : 0;
}

int32_t Zulvo_FiniLib(void) { return 0; }

int32_t Zulvo_GetDefaultDir(ARCHIVE_LOCATION* location) {
  if (location == nullptr) return ELMSCAR_ERR_ARGUMENT;
  std::lock_guard<std::mutex> hold(g_lock);
  std::ifstream in(Root() / "default.loc");
  if (!in) {
    location->type = 1;
    location->id = -1;
    CopyPath(location, (Root() / "work").string());
    return 0;
  }
  // Values for keys the file does not give. When a key is repeated, its last line wins.
  location->type = 0;
  location->id = -1;
  location->path[0] = '\0';
  std::string line;
  while (std::getline(in, line)) {
    // Without this, a file with CRLF line ends would give a path ending in a carriage return.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("type=", 0) == 0) location->type = std::atoi(line.c_str() + 5);
    else if (line.rfind("id=", 0) == 0) location->id = std::atoi(line.c_str() + 3);
    else if (line.rfind("path=", 0) == 0) CopyPath(location, line.substr(5));
  }
  return 0;
}

int32_t Zulvo_QueryPath(int32_t archiveId, int32_t /*flags*/, char* buffer, int32_t size) {
  if (archiveId <= 0) return ELMSCAR_ERR_NOT_FOUND;
  // Only composes the path; the folder is neither checked nor created, unlike in Zulvo_QueryUrl.
  return Answer((Root() / "archives" / std::to_string(archiveId)).string(), buffer, size);
}

int32_t Zulvo_QueryUrl(const char* locationPath, int32_t /*kind*/, char* buffer, int32_t size) {
  if (locationPath == nullptr) return ELMSCAR_ERR_ARGUMENT;
  fs::path part = MirrorPart(locationPath);
  if (part.empty()) return ELMSCAR_ERR_NOT_FOUND;
  fs::path folder = Root() / "storage" / part;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return ELMSCAR_ERR_IO;
  // The folder exists by now even if the buffer proves too small, and a repeat with a larger one
  // finds it.
  return Answer(folder.string(), buffer, size);
}

int32_t Zulvo_AddFile(const char* file, int32_t /*flags*/, ARCHIVE_LOCATION* target, ARCHIVE_LOCATION* out) {
  if (file == nullptr || target == nullptr) return ELMSCAR_ERR_ARGUMENT;
  std::error_code error;
  // The error_code form answers false on failure instead of throwing through the C interface.
  if (!fs::is_regular_file(fs::path(file), error)) return ELMSCAR_ERR_NOT_FOUND;
  std::lock_guard<std::mutex> hold(g_lock);
  std::ofstream index(Root() / "index.txt", std::ios::app);
  if (!index) return ELMSCAR_ERR_IO;
  // The file is listed where it lies, not copied: type, id and name, separated by tabs, as in "1",
  // "-1", "/tmp/a.avi".
  index << target->type << '\t' << target->id << '\t' << file << '\n';
  if (out != nullptr) *out = *target;
  return index ? 0 : ELMSCAR_ERR_IO;
}

}  // extern "C"
