/*
 * Forwards calls to a work-archive library that is found, loaded and initialised only when the
 * first wrapper needs it. Each wrapper passes its own cache member to Lookup, which calls Load
 * when nothing is cached and then resolves the export. The single instance holds the module handle
 * and cached pointers until its destructor shuts the library down and unloads it.
 */
#include "pictures/ArchiveExportLib.h"

#include <cstring>

#include "common/ProtocolHelpers.h"
#include "winapi/module.h"
#include "winapi/registry.h"

namespace {

constexpr const char* kLibraryFile = "Elmscar.dll";
constexpr const char* kInstallKey = "SOFTWARE\\Quorvane\\Tandrel";

using InitFn = int32_t (*)();
using LocationFn = int32_t (*)(ARCHIVE_LOCATION*);
using QueryPathFn = int32_t (*)(int32_t, int32_t, char*, int32_t);
using QueryUrlFn = int32_t (*)(const char*, int32_t, char*, int32_t);
using AddFileFn = int32_t (*)(const char*, int32_t, ARCHIVE_LOCATION*, ARCHIVE_LOCATION*);

// The library's file under the names the loader accepts for "<stem>.dll".
bool LibraryFileExists(const std::string& path) {
  if (IsFileExist(path.c_str(), true)) return true;
  // For "app\Elmscar.dll" the folder keeps its separator, "app\", and the stem becomes "Elmscar",
  // so the names tried next are "app\libElmscar.so" and "app\Elmscar.so".
  size_t slash = path.find_last_of("\\/");
  std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string stem = path.substr(folder.size());
  if (stem.size() > 4 && strcasecmp(stem.c_str() + stem.size() - 4, ".dll") == 0) stem.resize(stem.size() - 4);
  return IsFileExist((folder + "lib" + stem + ".so").c_str(), true) || IsFileExist((folder + stem + ".so").c_str(), true);
}

std::string ProgramFolder() {
  char path[4096] = {};
  GetModuleFileNameA(0, path, sizeof path);
  std::string text = path;
  size_t slash = text.find_last_of("\\/");
  // The separator is dropped because GetLibraryPath adds its own.
  return slash == std::string::npos ? std::string() : text.substr(0, slash);
}

}  // namespace

CArchiveExportLib& CArchiveExportLib::Instance() {
  static CArchiveExportLib instance;
  return instance;
}

std::string CArchiveExportLib::GetLibraryPath(const std::string& programFolder, const char* fileName) {
  std::string path = programFolder + "\\" + fileName;
  if (LibraryFileExists(path)) return path;
  // From here on, a registry failure returns the path beside the program although no file was
  // found there; the load then decides.
  HKEY key = 0;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kInstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return path;
  char folder[261] = {};
  // One byte less than the buffer, since a registry string may be stored without its terminator.
  DWORD size = 260;
  DWORD type = 0;
  if (RegQueryValueExA(key, "InstallPath", nullptr, &type, reinterpret_cast<BYTE*>(folder), &size) == ERROR_SUCCESS) {
    folder[260] = '\0';
    path = std::string(folder) + "\\" + fileName;
  }
  RegCloseKey(key);
  return path;
}

CArchiveExportLib::~CArchiveExportLib() {
  if (m_hModule == 0) return;
  // An exception leaving a destructor would end the process. The library's shutdown export must
  // run before the module is unmapped.
  try {
    if (auto fini = reinterpret_cast<InitFn>(GetProcAddress(m_hModule, "Zulvo_FiniLib"))) fini();
    FreeLibrary(m_hModule);
  } catch (...) {
  }
  m_hModule = 0;
}

bool CArchiveExportLib::Load() {
  if (m_hModule != 0) return true;
  std::string path = GetLibraryPath(ProgramFolder(), kLibraryFile);
  // The flag makes the library's own dependencies resolve from its folder rather than the
  // program's. A failed load leaves the handle 0, so the next call searches again.
  m_hModule = LoadLibraryExA(path.c_str(), 0, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (m_hModule == 0) return false;
  if (auto init = reinterpret_cast<InitFn>(GetProcAddress(m_hModule, "Zulvo_InitLib"))) init();
  return true;
}

void* CArchiveExportLib::Lookup(const char* name, void*& cache) {
  // Only a found address counts as cached; a missing export is looked up again on each call.
  if (cache != nullptr) return cache;
  if (!Load()) return nullptr;
  cache = reinterpret_cast<void*>(GetProcAddress(m_hModule, name));
  return cache;
}

int CArchiveExportLib::GetDefaultDir(ARCHIVE_LOCATION* location) {
  auto fn = reinterpret_cast<LocationFn>(Lookup("Zulvo_GetDefaultDir", m_pGetDefaultDir));
  return fn == nullptr ? -1 : fn(location);
}

int CArchiveExportLib::QueryPath(int archiveId, int flags, char* buffer, int size) {
  auto fn = reinterpret_cast<QueryPathFn>(Lookup("Zulvo_QueryPath", m_pQueryPath));
  return fn == nullptr ? -1 : fn(archiveId, flags, buffer, size);
}

int CArchiveExportLib::QueryUrl(const char* path, int kind, char* buffer, int size) {
  auto fn = reinterpret_cast<QueryUrlFn>(Lookup("Zulvo_QueryUrl", m_pQueryUrl));
  return fn == nullptr ? -1 : fn(path, kind, buffer, size);
}

int CArchiveExportLib::AddFile(const char* file, int flags, ARCHIVE_LOCATION* target, ARCHIVE_LOCATION* out) {
  auto fn = reinterpret_cast<AddFileFn>(Lookup("Zulvo_AddFile", m_pAddFile));
  return fn == nullptr ? -1 : fn(file, flags, target, out);
}
