// The binding of the work-archive library: loaded by name on first use,
// each entry point looked up by name once and kept. Every wrapper answers
// -1 without calling when the library or the function is missing.
#pragma once

#include <string>

#include "elmscar/elmscar.h"
#include "winapi/wintypes.h"

class CArchiveExportLib {
 public:
  static CArchiveExportLib& Instance();

  // The library beside the program, else in the folder the install key
  // names; programFolder ends without a separator.
  static std::string GetLibraryPath(const std::string& programFolder, const char* fileName);

  int GetDefaultDir(ARCHIVE_LOCATION* location);
  int QueryPath(int archiveId, int flags, char* buffer, int size);
  int QueryUrl(const char* path, int kind, char* buffer, int size);
  int AddFile(const char* file, int flags, ARCHIVE_LOCATION* target, ARCHIVE_LOCATION* out);
  bool IsLoaded() const { return m_hModule != 0; }

  CArchiveExportLib(const CArchiveExportLib&) = delete;
  CArchiveExportLib& operator=(const CArchiveExportLib&) = delete;

 private:
  CArchiveExportLib() = default;
  ~CArchiveExportLib();
  bool Load();
  void* Lookup(const char* name, void*& cache);

  HMODULE m_hModule = 0;
  void* m_pGetDefaultDir = nullptr;
  void* m_pQueryPath = nullptr;
  void* m_pQueryUrl = nullptr;
  void* m_pAddFile = nullptr;
};
