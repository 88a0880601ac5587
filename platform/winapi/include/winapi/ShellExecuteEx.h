// ShellExecuteExA: ShellExecuteA that can hand back a handle to the started
// process (SEE_MASK_NOCLOSEPROCESS), so the caller can wait for its end or
// end it without going through its id, which a later process may reuse.
#pragma once

#include "winapi/process.h"

constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x00000040;

struct SHELLEXECUTEINFOA {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCSTR lpVerb;
  LPCSTR lpFile;
  LPCSTR lpParameters;
  LPCSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;  // above 32 on success, else an SE_ERR_ code
  HANDLE hProcess;     // with SEE_MASK_NOCLOSEPROCESS and a started program; the caller closes it
};

// Starts the file as ShellExecuteA does. A program file started with
// SEE_MASK_NOCLOSEPROCESS leaves its process handle (all access) in
// hProcess; a document or folder handed to the desktop's opener leaves 0.
BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info);
