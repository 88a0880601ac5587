// CreateProcessA and ShellExecuteA over ProcessLaunch.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "KernelPath.h"
#include "ProcessLauncher.h"
#include "KernelHandles.h"
#include "ProcessObject.h"
#include "winapi/process.h"

namespace {

// What ShellExecuteA gives back on success: any value above 32.
constexpr HINSTANCE kShellExecuteDone = 42;

std::string FindOpener() { return KernelFindOnPath("xdg-open"); }

// Decides what may go to the opener: an existing path, or text with "://" in it, which is not
// checked further.
bool ExistsOrIsUrl(const std::string& target) {
  struct stat st {};
  return stat(target.c_str(), &st) == 0 || target.find("://") != std::string::npos;
}

// ShellExecuteA reports failure through its return value, so errno becomes one of its codes here.
UINT ShellErrorOf(int error) {
  return error == EACCES || error == EPERM ? SE_ERR_ACCESSDENIED : SE_ERR_FNF;
}

}  // namespace

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL inheritHandles, DWORD, LPVOID environment, LPCSTR currentDirectory, STARTUPINFOA*,
                    PROCESS_INFORMATION* processInformation) {
  // The launcher passes on the current environment and only the standard streams, so a request for
  // anything else is refused rather than ignored.
  if (inheritHandles != FALSE || environment != nullptr || processInformation == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<std::string> argv = SplitCommandLine(commandLine);
  const char* programName = applicationName;
  // An explicit application name chooses the file to run, while the arguments, including argv[0],
  // still come from the command line.
  if (programName == nullptr && !argv.empty()) programName = argv[0].c_str();
  std::string program = programName != nullptr ? KernelResolveProgram(programName) : std::string();
  if (program.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // Reached with a null or blank command line. programName is then applicationName, and not null,
  // since a program was found for it.
  if (argv.empty()) argv.push_back(programName);
  std::string directory = currentDirectory != nullptr ? KernelNormalizeSlashes(currentDirectory) : std::string();
  // directory must outlive this call, which gets only a pointer into it; null keeps the current
  // folder.
  ProcessLaunchResult launched = ProcessLaunch(program, argv, currentDirectory != nullptr ? directory.c_str() : nullptr);
  if (launched.error != 0) {
    SetLastError(launched.error == ENOENT || launched.error == ENOEXEC ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  auto object = std::make_shared<ProcessObject>(launched.processId, launched.pidfd, PROCESS_ALL_ACCESS);
  // Both handles refer to the same process object, so a wait on the thread handle ends when the
  // process does. The thread id is likewise the process id.
  processInformation->hProcess = KernelInsertHandle(object);
  processInformation->hThread = KernelInsertHandle(object);
  processInformation->dwProcessId = launched.processId;
  processInformation->dwThreadId = launched.processId;
  return TRUE;
}

HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory, int) {
  // Null, empty and "open" in any case are the accepted operations.
  if (operation != nullptr && *operation != '\0' && strcasecmp(operation, "open") != 0) return SE_ERR_NOASSOC;
  if (file == nullptr || *file == '\0') return SE_ERR_FNF;
  std::string target = KernelNormalizeSlashes(file);
  std::string program = KernelResolveProgram(target.c_str());
  std::vector<std::string> argv;
  // A target that resolves to a program is run directly; anything else is treated as a document or
  // address and handed to the opener as its only argument. In that case parameters is not used.
  if (!program.empty()) {
    // The parameter text is one argument, exactly as the caller built it.
    argv.push_back(program);
    if (parameters != nullptr && *parameters != '\0') argv.push_back(parameters);
  } else {
    if (!ExistsOrIsUrl(target)) return SE_ERR_FNF;
    program = FindOpener();
    if (program.empty()) return SE_ERR_NOASSOC;
    argv = {program, target};
  }
  std::string folder = directory != nullptr ? KernelNormalizeSlashes(directory) : std::string();
  ProcessLaunchResult launched =
      ProcessLaunch(program, argv, directory != nullptr && *directory != '\0' ? folder.c_str() : nullptr);
  if (launched.error != 0) return ShellErrorOf(launched.error);
  // The caller gets no process handle, so the pidfd is closed here; the program runs on
  // unaffected.
  if (launched.pidfd >= 0) close(launched.pidfd);
  return kShellExecuteDone;
}
