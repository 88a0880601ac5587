/*
 * Holds the one registered application object and runs its life: AfxWinMain calls InitInstance,
 * then Run, or goes straight to ExitInstance if InitInstance returns false.
 */
#include "mfc/CWinAppEx.h"

namespace {
CWinAppEx* g_app = nullptr;
}

CWinAppEx::CWinAppEx() { g_app = this; }

CWinAppEx::~CWinAppEx() {
  // A later object may have taken the slot, and it must stay registered.
  if (g_app == this) g_app = nullptr;
}

BOOL CWinAppEx::PreTranslateMessage(MSG* msg) { return AfxPreTranslateMessage(msg); }

int CWinAppEx::Run() {
  MSG msg;
  while (GetMessageA(&msg, 0, 0, 0)) {
    if (!PreTranslateMessage(&msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  // GetMessageA returned 0 for WM_QUIT, whose wParam carries the exit code.
  exitCode_ = static_cast<int>(msg.wParam);
  return ExitInstance();
}

CWinAppEx* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

int AfxWinMain(const char* cmdLine) {
  CWinAppEx* app = AfxGetApp();
  if (app == nullptr) return -1;
  app->m_lpCmdLine = cmdLine;
  if (!app->InitInstance()) return app->ExitInstance();
  return app->Run();
}
