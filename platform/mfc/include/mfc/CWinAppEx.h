// CWinAppEx: the one application object of a program.
//
// AfxWinMain runs InitInstance; when it answers TRUE the message loop runs
// until WM_QUIT, then ExitInstance gives the exit code.
#pragma once

#include "mfc/CString.h"
#include "mfc/CWnd.h"

class CWinAppEx {
 public:
  CWinAppEx();
  virtual ~CWinAppEx();
  CWinAppEx(const CWinAppEx&) = delete;
  CWinAppEx& operator=(const CWinAppEx&) = delete;

  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance() { return exitCode_; }
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* msg);

  // The registry key the program's settings are kept under.
  void SetRegistryKey(LPCSTR key) { registryKey_ = key; }
  const CString& GetRegistryKey() const { return registryKey_; }

  CWnd* m_pMainWnd = nullptr;
  CString m_lpCmdLine;
  HINSTANCE m_hInstance = 0;

 private:
  CString registryKey_;
  int exitCode_ = 0;
};

CWinAppEx* AfxGetApp();
CWnd* AfxGetMainWnd();
// The program's start: InitInstance, the loop when it succeeded, ExitInstance.
int AfxWinMain(const char* cmdLine);
