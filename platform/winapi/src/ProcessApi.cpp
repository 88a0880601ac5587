// Opening, listing, naming and ending processes.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KernelHandles.h"
#include "ProcessObject.h"
#include "winapi/process.h"

namespace {

// A fixed value that ProcessIdOf and TerminateProcess recognise before they look in the handle
// table.
constexpr HANDLE kCurrentProcess = 0xFFFFFFFFu;
// The module handle that stands for a process's program image.
constexpr HMODULE kProgramImage = 0x00400000u;

// The program file name of a process as the callers compare it: with
// ".exe" appended unless it ends so already.
bool ImageBaseName(DWORD processId, std::string* name) {
  char link[64];
  snprintf(link, sizeof link, "/proc/%u/exe", processId);
  // readlink writes no terminator, so the length comes from its result.
  char target[4096];
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  std::string path(target, static_cast<size_t>(n));
  // Linux adds this suffix to the link when the program file was removed while running. Without
  // cutting it, such a process would no longer match its own name.
  const std::string deleted = " (deleted)";
  if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
    path.resize(path.size() - deleted.size());
  }
  *name = path.substr(path.rfind('/') + 1);
  // The test ignores case: "/usr/bin/foo" gives "foo.exe", while "Setup.EXE" stays as it is.
  if (name->size() < 4 || strcasecmp(name->c_str() + name->size() - 4, ".exe") != 0) *name += ".exe";
  return true;
}

// Returns 0 for a handle that is not a process, which callers take as failure.
DWORD ProcessIdOf(HANDLE process) {
  if (process == kCurrentProcess) return static_cast<DWORD>(getpid());
  auto object = KernelLookupHandleAs<ProcessObject>(process);
  return object ? object->ProcessId() : 0;
}

}  // namespace

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

DWORD GetProcessId(HANDLE process) { return ProcessIdOf(process); }

HANDLE GetCurrentProcess() { return kCurrentProcess; }

// Only processes of the same effective user can be opened. The wanted access is stored in the
// object and checked later, when TerminateProcess is called.
HANDLE OpenProcess(DWORD desiredAccess, BOOL, DWORD processId) {
  // Larger values would turn negative as a pid_t.
  if (processId == 0 || processId > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int pidfd = ProcessOpenPidfd(static_cast<pid_t>(processId));
  if (pidfd < 0) {
    SetLastError(errno == EPERM || errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The object owns the pidfd from here on, so the failing returns below close it through the
  // destructor.
  auto object = std::make_shared<ProcessObject>(processId, pidfd, desiredAccess);
  char proc[32];
  snprintf(proc, sizeof proc, "/proc/%u", processId);
  struct stat st {};
  bool known = stat(proc, &st) == 0;
  // Checked after the pidfd was opened: if the process ended meanwhile, its
  // id may name another one, and the handle must not.
  if (!known || object->HasEnded()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (st.st_uid != geteuid()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  return KernelInsertHandle(object);
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
  // Ends at once, without exit handlers or flushed streams; a waiting parent sees only the low 8
  // bits of the code.
  if (process == kCurrentProcess) _exit(static_cast<int>(exitCode));
  auto object = KernelLookupHandleAs<ProcessObject>(process);
  if (!object) return FALSE;
  // A handle opened without PROCESS_TERMINATE cannot end the process, even though the system would
  // allow it.
  if ((object->Access() & PROCESS_TERMINATE) == 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!object->Terminate()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

BOOL EnumProcesses(DWORD* processIds, DWORD bytes, DWORD* bytesReturned) {
  if (processIds == nullptr || bytesReturned == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DIR* folder = opendir("/proc");
  if (folder == nullptr) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  DWORD count = 0;
  // Rounded down to whole ids: 10 bytes hold two.
  DWORD room = bytes / sizeof(DWORD);
  while (dirent* entry = readdir(folder)) {
    char* end = nullptr;
    unsigned long id = strtoul(entry->d_name, &end, 10);
    // Entries such as "self" or "meminfo" stop the parse before their end, which leaves only the
    // numbered folders.
    if (*end != '\0' || id == 0) continue;
    // A full array ends the listing without an error, so a result that fills the array may be
    // incomplete.
    if (count == room) break;
    processIds[count++] = static_cast<DWORD>(id);
  }
  closedir(folder);
  *bytesReturned = count * sizeof(DWORD);
  return TRUE;
}

BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD bytes, DWORD* bytesNeeded) {
  if (ProcessIdOf(process) == 0) return FALSE;
  // Reported even when the array is null or too small, so a caller can ask for the size first. The
  // answer is one module for any process.
  if (bytesNeeded != nullptr) *bytesNeeded = sizeof(HMODULE);
  if (modules != nullptr && bytes >= sizeof(HMODULE)) modules[0] = kProgramImage;
  return TRUE;
}

DWORD GetModuleBaseNameA(HANDLE process, HMODULE module, LPSTR baseName, DWORD size) {
  DWORD processId = ProcessIdOf(process);
  if (processId == 0) return 0;
  // A zero module means the program image too.
  if ((module != 0 && module != kProgramImage) || baseName == nullptr || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string name;
  if (!ImageBaseName(processId, &name)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  // One byte is kept for the terminator. With a size of 5, "foo.exe" becomes "foo." and 4 is
  // returned.
  size_t length = std::min<size_t>(name.size(), size - 1);
  memcpy(baseName, name.data(), length);
  baseName[length] = '\0';
  return static_cast<DWORD>(length);
}

std::vector<DWORD> ListProcessesByImageName(const char* imageName) {
  std::vector<DWORD> found;
  if (imageName == nullptr) return found;
  // Room for 4096 ids; EnumProcesses stops there.
  std::vector<DWORD> ids(4096);
  DWORD bytes = 0;
  if (!EnumProcesses(ids.data(), static_cast<DWORD>(ids.size() * sizeof(DWORD)), &bytes)) return found;
  for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i) {
    std::string name;
    // The wanted name needs its ending, because ImageBaseName adds one: "foo.exe" and "FOO.EXE"
    // find the program foo, "foo" does not. Processes whose link cannot be read are passed over.
    if (ImageBaseName(ids[i], &name) && strcasecmp(name.c_str(), imageName) == 0) found.push_back(ids[i]);
  }
  return found;
}
