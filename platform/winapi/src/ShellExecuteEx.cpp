/*
 * Starts a program and, when the caller asked for it, hands back a handle to the new process.
 * ShellExecuteExA resolves the file to a program first; a call without SEE_MASK_NOCLOSEPROCESS,
 * with another verb or with no program found goes to ShellExecuteA. The remaining calls go through
 * ProcessLaunch, whose pidfd is wrapped in a ProcessObject.
 */
#include "winapi/ShellExecuteEx.h"

#include <strings.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "KernelHandles.h"
#include "KernelPath.h"
#include "ProcessLauncher.h"
#include "ProcessObject.h"

namespace {

// Callers take an hInstApp above 32 as success, the same test applied to ShellExecuteA's result
// below.
constexpr HINSTANCE kStarted = 42;

bool IsOpenVerb(LPCSTR verb) { return verb == nullptr || *verb == '\0' || strcasecmp(verb, "open") == 0; }

}  // namespace

BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info) {
  if (info == nullptr || info->cbSize != sizeof(SHELLEXECUTEINFOA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Cleared before any launch, so the delegated and failed paths leave no stale handle for the
  // caller to close.
  info->hProcess = 0;
  const std::string program =
      info->lpFile != nullptr && *info->lpFile != '\0' ? KernelResolveProgram(info->lpFile) : std::string();
  if ((info->fMask & SEE_MASK_NOCLOSEPROCESS) == 0 || program.empty() || !IsOpenVerb(info->lpVerb)) {
    info->hInstApp = ShellExecuteA(info->hwnd, info->lpVerb, info->lpFile, info->lpParameters, info->lpDirectory,
                                   info->nShow);
    return info->hInstApp > 32 ? TRUE : FALSE;
  }
  // The parameter text is one argument, exactly as ShellExecuteA passes it.
  std::vector<std::string> argv{program};
  if (info->lpParameters != nullptr && *info->lpParameters != '\0') argv.push_back(info->lpParameters);
  const bool inFolder = info->lpDirectory != nullptr && *info->lpDirectory != '\0';
  const std::string folder = inFolder ? KernelNormalizeSlashes(info->lpDirectory) : std::string();
  ProcessLaunchResult launched = ProcessLaunch(program, argv, inFolder ? folder.c_str() : nullptr);
  if (launched.error != 0) {
    info->hInstApp = launched.error == EACCES || launched.error == EPERM ? SE_ERR_ACCESSDENIED : SE_ERR_FNF;
    return FALSE;
  }
  info->hInstApp = kStarted;
  // Without a pidfd the launch still counts as a success and hProcess stays 0, so callers must
  // check it before waiting on it.
  if (launched.pidfd >= 0) {
    info->hProcess =
        KernelInsertHandle(std::make_shared<ProcessObject>(launched.processId, launched.pidfd, PROCESS_ALL_ACCESS));
  }
  return TRUE;
}
