// The application object: reads and decodes the launch command line, keeps
// one running instance per mode key, loads the configuration and the skin,
// installs the crash handler and runs the main dialog modally.
#pragma once

#include <memory>
#include <string>

#include "app/InstanceProcessInfo.h"
#include "app/LaunchMode.h"
#include "core/IMainUIApp.h"
#include "dialogs/MsgListWnd.h"
#include "mfc/CWinAppEx.h"

class CSkin;

class CMainUIApp : public CWinAppEx, public IMainUIApp {
 public:
  CMainUIApp();
  ~CMainUIApp() override;

  // Always FALSE: the dialog has run (or start-up ended early) when it returns.
  BOOL InitInstance() override;
  int ExitInstance() override;

  // 1 when the line was sent to the running instance, 0 when none was found.
  int SendCmdLine(const std::string& commandLine);
  int SaveProcessInfo() override;
  int GetProcessInfo(INSTANCE_PROCESS_INFO& out);
  // Ends the process only when its image is the client's; processes of
  // other users cannot be opened, so they are left alone too.
  void TerminateProcessById(int processId);
  // Adds a line to the message list and shows it (when the list exists).
  void AddMsgToList(const std::string& text);

  std::string GetAppCmdLine() const override { return m_strCmdLine; }
  int GetMultiMini() const override { return m_mode.multiMini; }
  void SetMultiMini(int multiMini) override { m_mode.multiMini = multiMini; }
  std::string GetAppFolder() const override { return m_strAppFolder; }
  const LAUNCH_MODE& GetMode() const { return m_mode; }
  bool HoldsInstanceMutex() const { return m_hInstanceMutex != 0; }

  // The decoding of steps 3 to 5: percent-decoded when a "%" stands at an
  // index of at least 1, then without double quotes.
  static std::string DecodeCmdLine(const std::string& raw);

 private:
  int KeepSingleInstance();
  void TakeOverInstance();
  void OpenProgramSkin();
  void RunDialog();
  // Shared steps of SaveProcessInfo and GetProcessInfo: the view of the
  // block under the lock mutex, or null (the lock is then released).
  INSTANCE_PROCESS_INFO* LockInstanceBlock(HANDLE& lock);
  void UnlockInstanceBlock(INSTANCE_PROCESS_INFO* view, HANDLE lock);

  std::string m_strCmdLine;
  LAUNCH_MODE m_mode;
  INSTANCE_NAMES m_names;
  HANDLE m_hInstanceMutex = 0;
  HANDLE m_hInstanceBlock = 0;
  CSkin* m_hSkin = nullptr;
  ULONG_PTR m_gdiplusToken = 0;
  std::string m_strAppFolder;
  std::unique_ptr<CMsgListWnd> m_pMsgList;
};
