// Processes: starting programs without any shell, finding processes by their
// image name, ending them.
//
// Image names: a process's image base name is the file name of its program
// with ".exe" appended unless it already ends so (any case). The program
// Kavrel therefore reads "Kavrel.exe" and compares equal, without regard to
// case, to the names the callers look for. Only processes of the calling
// user can be opened.
//
// Command lines (docs/platform-layer.md, "Starting programs"):
// - ShellExecuteA(..., file, parameters, ...) starts the program with the
//   parameter text as its one argument, byte for byte, so the program's
//   GetCommandLineA reads "\"<program>\" <parameters>", as on the original
//   platform.
// - CreateProcessA splits its command line into arguments by the C runtime
//   rule of the original platform (SplitCommandLine below); callers whose
//   outside program expects several arguments use it.
#pragma once

#include <string>
#include <vector>

#include "winapi/kernel.h"

constexpr DWORD PROCESS_TERMINATE = 0x0001;
constexpr DWORD PROCESS_VM_READ = 0x0010;
constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;
constexpr DWORD PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;
constexpr DWORD PROCESS_ALL_ACCESS = 0x001FFFFF;

DWORD GetCurrentProcessId();
// The id of the process behind a process handle; 0 for a handle that is not one.
DWORD GetProcessId(HANDLE process);
// The pseudo handle of the calling process (needs no closing).
HANDLE GetCurrentProcess();
// 0 with ERROR_INVALID_PARAMETER for no such process, ERROR_ACCESS_DENIED
// for a process of another user.
HANDLE OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId);
// Ends the process at once (it gets no chance to clean up). The exit code
// is given only when the process ends itself this way.
BOOL TerminateProcess(HANDLE process, UINT exitCode);
// The ids of the running processes; bytesReturned = 4 * count.
BOOL EnumProcesses(DWORD* processIds, DWORD bytes, DWORD* bytesReturned);
// One module: the program image, as the module handle 0 stands for it.
BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD bytes, DWORD* bytesNeeded);
// The image base name (see above) of the program image; cut to size - 1
// bytes and zero-terminated. Returns its length, 0 on failure.
DWORD GetModuleBaseNameA(HANDLE process, HMODULE module, LPSTR baseName, DWORD size);
// Ids of this user's processes whose image base name equals imageName
// without regard to case.
std::vector<DWORD> ListProcessesByImageName(const char* imageName);

// The calling process's command line: the program path in double quotes,
// then each further argument after one blank, unchanged.
LPCSTR GetCommandLineA();
// Splits a command line as the original platform's C runtime does: blanks
// and tabs separate arguments; "..." groups; inside or outside quotes 2n
// backslashes before a quote give n backslashes and the quote toggles
// grouping, 2n+1 give n backslashes and a literal quote; "" inside a group
// gives a literal quote; other backslashes are literal.
std::vector<std::string> SplitCommandLine(const char* commandLine);

struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute, dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  BYTE* lpReserved2;
  HANDLE hStdInput, hStdOutput, hStdError;
};
struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;  // a second handle to the same process
  DWORD dwProcessId;
  DWORD dwThreadId;  // the process id
};

// Starts applicationName (or, when null, the first argument of the command
// line) with the arguments of commandLine after its first. No shell is
// involved. environment and the inheritance of handles are not supported
// and must be null / FALSE; the started program inherits this process's
// environment and no handles. FALSE with ERROR_FILE_NOT_FOUND when the
// program does not exist or cannot be run.
BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR currentDirectory, STARTUPINFOA* startupInfo,
                    PROCESS_INFORMATION* processInformation);

constexpr UINT SE_ERR_FNF = 2;
constexpr UINT SE_ERR_PNF = 3;
constexpr UINT SE_ERR_ACCESSDENIED = 5;
constexpr UINT SE_ERR_NOASSOC = 31;

// Verb "open" (or null). A runnable program file is started as told above;
// a folder, a document or a URL is handed to the desktop's opener. Returns a
// value above 32 on success, else one of the SE_ERR_ codes. The window and
// the show command are not used here.
HINSTANCE ShellExecuteA(HWND window, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                        LPCSTR directory, int showCmd);
