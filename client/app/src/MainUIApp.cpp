/*
 * Runs the client from start-up to exit: the launch line is decoded, a mode is chosen from it, and
 * the mode decides whether this process must be the only one of its name. A later launch finds the
 * named mutex taken, sends its line to the window in the shared record and ends; if no window can
 * be found, it ends the recorded process and takes over. The record is read and written only
 * between LockInstanceBlock and UnlockInstanceBlock. Otherwise the skin is opened and one modal
 * dialog runs until the user is done, after which ExitInstance gives back what start-up acquired.
 */
#include "app/MainUIApp.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "app/AboutDlg.h"
#include "common/StringConv.h"
#include "core/ClientConfigMgr.h"
#include "core/CmdLineParseMgr.h"
#include "core/ColorMgr.h"
#include "core/MainUIDlg.h"
#include "core/MainUIMessages.h"
#include "core/SystemHelpers.h"
#include "core/UserDataFolder.h"
#include "dialogs/AutoNotifyWnd.h"
#include "dialogs/ConfigDlg.h"
#include "dialogs/DialogMessages.h"
#include "dialogs/ExpndInfoWnd.h"
#include "dialogs/MyMessageBox.h"
#include "feskarl/Feskarl.h"
#include "live/CPlayRealMainWnd.h"
#include "mini/CMiniUIDlg.h"
#include "playback/CCameraListWnd.h"
#include "playback/CPlayBackMainWnd.h"
#include "playback/CTimeSelectDlg.h"
#include "mirrel/mirrel.h"
#include "pictures/CPicListInfoDlg.h"
#include "solvind32/Solvind32.h"
#include "winapi/gdiplus.h"
#include "winapi/process.h"
#include "winapi/sharedmem.h"
#include "winapi/windows.h"
#include "wobrel/Wobrel.h"

#define APP_LOG(level, where, fmt, ...) \
  mirrel_write(level, "MainUI", "<%d>\t<%s>," fmt, __LINE__, where __VA_OPT__(, ) __VA_ARGS__)

namespace {

constexpr char kClientImage[] = "Kavrel.exe";
constexpr size_t kDecodeBuffer = 2048;
constexpr DWORD kTakeOverWaitMs = 5000;

// Writes a notice into the tool-check channel: 0 written, -1 not.
std::function<int(const std::string&)> ToolCheckWriter(int channel) {
  return [channel](const std::string& text) {
    // The sign is tested before the cast, since a negative channel would turn into a large
    // unsigned number.
    return channel >= 0 && Client_WriteToActiveX(static_cast<unsigned>(channel), text.c_str()) ? 0 : -1;
  };
}

}  // namespace

CMainUIApp::CMainUIApp() { SetMainUIApp(this); }

CMainUIApp::~CMainUIApp() {
  if (GetMainUIApp() == this) SetMainUIApp(nullptr);
  if (m_hInstanceBlock != 0) CloseHandle(m_hInstanceBlock);
}

std::string CMainUIApp::DecodeCmdLine(const std::string& raw) {
  std::string line = raw;
  const size_t percent = raw.find('%');
  if (percent != std::string::npos && percent >= 1) {
    std::vector<char> buffer(kDecodeBuffer, '\0');
    // The output is limited to the buffer's 2048 bytes, and the assignment below stops at the
    // first zero byte, so a decoded "%00" cuts the line there.
    UrlDecode(raw.c_str(), buffer.data(), static_cast<int>(buffer.size()));
    line = buffer.data();
    APP_LOG(3, "CMainUIApp::InitInstance", "UrlDecode cmd is: %s", CCmdLineParseMgr::MaskCmdLine(line).c_str());
  }
  // Quotes go after decoding so that encoded ones vanish too: "x:%22c1%22" becomes x:"c1" and then
  // x:c1.
  line.erase(std::remove(line.begin(), line.end(), '"'), line.end());
  return line;
}

BOOL CMainUIApp::InitInstance() {
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr);
  mirrel_open("log4cxx.properties");
  const std::string raw = GetCommandLineA();
  APP_LOG(3, "CMainUIApp::InitInstance", "MainUI StartWith %s", CCmdLineParseMgr::MaskCmdLine(raw).c_str());
  m_strCmdLine = DecodeCmdLine(raw);
  // The callback loads the configuration itself because Choose may call it before the regular load
  // further down, which has to wait until the instance check is over.
  m_mode = CLaunchMode::Choose(m_strCmdLine, [] {
    CClientConfigMgr::GetInstance()->LoadConfig();
    MINIUI_CONFIG_INFO mini;
    CClientConfigMgr::GetInstance()->GetMiniUIConfig(mini);
    return mini.miniUIEnable;
  });
  SetEmbeddedMode(m_mode.embedded);
  SetCompactMode(m_mode.compact);
  m_names = CLaunchMode::Names(m_mode);
  APP_LOG(3, "CMainUIApp::InitInstance", "Mode compact:%d multimini:%d embedded:%d instance:%s", m_mode.compact,
          m_mode.multiMini, m_mode.embedded, m_names.singleMutex.c_str());
  // The names must be set before this check. Compact mode skips it, as its mutex name is empty and
  // several players may run side by side.
  if (m_mode.compact == 0 && KeepSingleInstance() == 0) return FALSE;
  CClientConfigMgr::GetInstance()->LoadConfig();
  CColorMgr::GetInstance()->InitColorTable();
  OpenProgramSkin();
  if (m_hSkin == nullptr) return FALSE;
  SetRegistryKey("QorKavrel");
  m_strAppFolder = GetProgramFolder();
  const std::string dumpDir = GetUserDataFolder() + "Dump";
  Feskarl_Install();
  Feskarl_SetDumpDir(dumpDir.c_str());
  APP_LOG(3, "CMainUIApp::InitInstance", "Dump Dir %s", dumpDir.c_str());
  RunDialog();
  return FALSE;
}

int CMainUIApp::KeepSingleInstance() {
  // TRUE asks for ownership at creation, but Windows ignores it when the mutex already exists, so
  // the last error tells the two cases apart and must be read before another call changes it.
  HANDLE mutex = CreateMutexA(nullptr, TRUE, m_names.singleMutex.c_str());
  // Without a mutex the program still starts, only with no claim to being the single instance.
  if (mutex == 0) return 1;
  if (GetLastError() != ERROR_ALREADY_EXISTS) {
    m_hInstanceMutex = mutex;
    return 1;
  }
  // This closes just the handle opened here; the running instance keeps the mutex alive through
  // its own.
  CloseHandle(mutex);
  if (SendCmdLine(m_strCmdLine) == 1) return 0;
  TakeOverInstance();
  return 1;
}

// The running instance has no window: it is ended when it is the client,
// and this process takes the single-instance mutex in its place.
void CMainUIApp::TakeOverInstance() {
  INSTANCE_PROCESS_INFO info;
  // A freshly created block holds process id 0, which TerminateProcessById ignores.
  if (GetProcessInfo(info) == 1) TerminateProcessById(info.processId);
  HANDLE mutex = CreateMutexA(nullptr, FALSE, m_names.singleMutex.c_str());
  if (mutex == 0) return;
  // An ended instance lets go of the mutex only once it is gone.
  const DWORD waited = WaitForSingleObject(mutex, kTakeOverWaitMs);
  // An abandoned wait also grants ownership: it is the normal result when the previous owner was
  // terminated without releasing the mutex.
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
    m_hInstanceMutex = mutex;
    return;
  }
  CloseHandle(mutex);
  APP_LOG(5, "CMainUIApp::InitInstance", "Single instance mutex %s still held", m_names.singleMutex.c_str());
}

void CMainUIApp::OpenProgramSkin() {
  // The skin files and the colour manager's mode are switched together; a configured value other
  // than 1 selects the blue skin.
  if (CClientConfigMgr::GetInstance()->GetSkinMode() == 1) {
    m_hSkin = OpenSkinA("Skin\\MainUI\\Kavrel.dui", "Skin\\MainUI\\Default.skn", 0, 0, 0);
    CColorMgr::GetInstance()->SetSkinMode(1);
  } else {
    m_hSkin = OpenSkinA("Skin\\MainUI_Blue\\Kavrel.dui", "Skin\\MainUI_Blue\\Default.skn", 0, 0, 0);
    CColorMgr::GetInstance()->SetSkinMode(0);
  }
}

void CMainUIApp::RunDialog() {
  if (m_mode.compact == 1) {
    CMiniUIDlg player;
    player.SetMessageList([this](const std::string& text) { AddMsgToList(text); });
    m_pMainWnd = &player;
    player.DoModal();
    // The player lives on this stack frame, so the pointer is cleared before it goes out of scope.
    m_pMainWnd = nullptr;
    return;
  }
  // The callbacks below capture these windows by reference. They are declared before the main
  // dialog so that they are destroyed after it and outlive its calls.
  CConfigDlg config;
  CAutoNotifyWnd toast;
  CExpndInfoWnd expand;
  CPlayRealMainWnd live;
  CPicListInfoDlg picList;
  picList.SetMessageSink([this](const std::string& text) { AddMsgToList(text); });
  picList.SetSpanChooser([](CWnd* parent, int64_t& begin, int64_t& end) {
    CTimeSelectDlg dlg(parent);
    // The chooser works with 32-bit times, so the 64-bit values are narrowed on the way in. The
    // caller's span changes only when the user confirms.
    dlg.SetTimeRange(static_cast<uint32_t>(begin), static_cast<uint32_t>(end));
    if (dlg.DoModal() != IDOK) return false;
    begin = static_cast<uint32_t>(dlg.GetBeginTime());
    end = static_cast<uint32_t>(dlg.GetEndTime());
    return true;
  });
  MAINUI_PAGES pages;
  pages.live = &live;
  pages.picList = &picList;
  CPlayBackMainWnd playback;
  pages.playback = &playback;
  CCameraListWnd cameraList;
  pages.cameraList = &cameraList;
  playback.SetMessageList([this](const std::string& text) { AddMsgToList(text); });
  live.SetErrorNotify([&toast](const std::string& text) { toast.ShowTextNotify(text); });
  pages.messageBox = [](HWND owner, const std::string& text, int mode) {
    return CMyMessageBox::Show(text, mode, CWnd::FromHandle(owner)) == IDOK ? 1 : 0;
  };
  pages.showConfig = [&config] { config.ShowConfig(); };
  pages.showAbout = [](HWND owner) {
    CAboutDlg about(CWnd::FromHandle(owner));
    about.DoModal();
  };
  pages.showTextNotify = [&toast](const std::string& text) { toast.ShowTextNotify(text); };
  pages.createExpandPopup = [&expand](HWND dialog) {
    expand.CreateEx(WS_EX_TOOLWINDOW, nullptr, "", WS_POPUP, RECT{0, 0, 13, 60}, CWnd::FromHandle(dialog), 0);
    expand.SetNotifyWnd(dialog);
    return expand.GetSafeHwnd();
  };
  // These windows need the main dialog as their owner, so their creation waits for a callback that
  // receives its handle.
  pages.createChildDialogs = [this, &config, &toast](HWND dialog) {
    CWnd* owner = CWnd::FromHandle(dialog);
    config.Create(IDD_CONFIG_DLG, owner);
    toast.Create(IDD_AUTO_NOTIFY_DLG, owner);
    m_pMsgList = std::make_unique<CMsgListWnd>();
    m_pMsgList->CreateMsgList(owner);
  };
  // The tool-check channel to the page's control; a notice with no control listening is dropped.
  const int channel = Client_GetHandle();
  pages.toolCheckWrite = ToolCheckWriter(channel);
  // The live page writes its GIS notices through a handle of its own.
  const int liveChannel = Client_GetHandle();
  live.SetToolCheckWriter(ToolCheckWriter(liveChannel));
  CMainUIDlg dialog(pages);
  m_pMainWnd = &dialog;
  dialog.DoModal();
  m_pMainWnd = nullptr;
  // The channels are freed only after DoModal returns, because the dialog and the live page write
  // through them while it runs.
  if (liveChannel >= 0) Client_FreeHandle(static_cast<unsigned>(liveChannel));
  if (channel >= 0) Client_FreeHandle(static_cast<unsigned>(channel));
  m_pMsgList.reset();
}

void CMainUIApp::AddMsgToList(const std::string& text) {
  // The list exists only once the main dialog has had its children created, and not at all in
  // compact mode; until then the text is dropped.
  if (m_pMsgList == nullptr || !m_pMsgList->IsWindow()) return;
  m_pMsgList->AddMessage(text);
  // A list that comes up stands in the middle of the window that owns it,
  // as the client's other small windows do, off its title and page tabs.
  if (!m_pMsgList->IsWindowVisible()) m_pMsgList->CenterWindow();
  m_pMsgList->ShowWindow(SW_SHOW);
}

int CMainUIApp::ExitInstance() {
  APP_LOG(3, "CMainUIApp::ExitInstance", "MaiUI ExitInstance \r\n \r\n \r\n \r\n");
  if (m_hSkin != nullptr) FreeSkin();
  m_hSkin = nullptr;
  if (m_hInstanceMutex != 0) {
    // Releasing before closing lets a waiting launch obtain the mutex normally instead of as an
    // abandoned one.
    ReleaseMutex(m_hInstanceMutex);
    CloseHandle(m_hInstanceMutex);
    m_hInstanceMutex = 0;
  }
  Feskarl_Remove();
  if (m_gdiplusToken != 0) Gdiplus::GdiplusShutdown(m_gdiplusToken);
  m_gdiplusToken = 0;
  return CWinAppEx::ExitInstance();
}

int CMainUIApp::SendCmdLine(const std::string& commandLine) {
  INSTANCE_PROCESS_INFO info;
  HWND target = 0;
  if (GetProcessInfo(info) == 1) target = static_cast<HWND>(info.window);
  // A missing record or a recorded window of 0 falls back to a search by the main dialog's title.
  if (target == 0) target = FindWindowA(nullptr, Utf8ToAnsi(MAINUI_TITLE_UTF8).c_str());
  if (target == 0) return 0;
  // The size includes the terminating zero, so a line of 20 characters is sent as 21 bytes.
  COPYDATASTRUCT data{COPYDATA_CMDLINE, static_cast<DWORD>(commandLine.size() + 1),
                      const_cast<char*>(commandLine.c_str())};
  // SendMessage returns only after the receiver has handled the data, so pointing into the
  // caller's string is enough. Its answer is not examined: the 1 returned below means that a
  // window was found, not that it accepted the line.
  SendMessageA(target, WM_COPYDATA, 1, reinterpret_cast<LPARAM>(&data));
  APP_LOG(3, "CMainUIApp::SendCmdLine", "SendReq cmdline, %d", static_cast<int>(target));
  return 1;
}

INSTANCE_PROCESS_INFO* CMainUIApp::LockInstanceBlock(HANDLE& lock) {
  lock = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, m_names.lockMutex.c_str());
  if (lock == 0) lock = CreateMutexA(nullptr, FALSE, m_names.lockMutex.c_str());
  if (lock != 0) WaitForSingleObject(lock, INFINITE);
  // The mapping handle is kept until the destructor. A named block disappears with its last
  // handle, so closing it after each use would lose the record that later launches look for.
  if (m_hInstanceBlock == 0) {
    m_hInstanceBlock = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                          sizeof(INSTANCE_PROCESS_INFO), m_names.sharedBlock.c_str());
  }
  const char* failure = nullptr;
  void* view = nullptr;
  if (m_hInstanceBlock == 0) {
    failure = "Get MiniUI Index CreateFileMapping Fail";
  } else if ((view = MapViewOfFile(m_hInstanceBlock, FILE_MAP_ALL_ACCESS, 0, 0, 0)) == nullptr) {
    failure = "Get MiniUI Index MapViewOfFile Fail";
  }
  if (failure != nullptr) {
    APP_LOG(5, "CMainUIApp::ProcessInfo", "%s", failure);
    // The lock is given back here because callers that receive null do not call
    // UnlockInstanceBlock.
    UnlockInstanceBlock(nullptr, lock);
    return nullptr;
  }
  return static_cast<INSTANCE_PROCESS_INFO*>(view);
}

void CMainUIApp::UnlockInstanceBlock(INSTANCE_PROCESS_INFO* view, HANDLE lock) {
  // The view is unmapped while the lock is still held; callers must not touch the record
  // afterwards.
  if (view != nullptr) UnmapViewOfFile(view);
  if (lock != 0) {
    ReleaseMutex(lock);
    CloseHandle(lock);
  }
}

int CMainUIApp::GetProcessInfo(INSTANCE_PROCESS_INFO& out) {
  if (m_names.sharedBlock.empty()) return 0;
  HANDLE lock = 0;
  INSTANCE_PROCESS_INFO* view = LockInstanceBlock(lock);
  if (view == nullptr) return 0;
  // The record is copied out because the view is gone once the block is unlocked.
  std::memcpy(&out, view, sizeof out);
  UnlockInstanceBlock(view, lock);
  return 1;
}

int CMainUIApp::SaveProcessInfo() {
  if (m_names.sharedBlock.empty()) return 0;
  HANDLE lock = 0;
  INSTANCE_PROCESS_INFO* view = LockInstanceBlock(lock);
  if (view == nullptr) return 0;
  // An earlier recorded instance is ended before its entry is overwritten, all under the lock. An
  // id of 0 or this process's own is passed over inside the call.
  if (view->processId >= 0) TerminateProcessById(view->processId);
  INSTANCE_PROCESS_INFO info;
  info.processId = static_cast<int32_t>(GetCurrentProcessId());
  info.window = m_pMainWnd != nullptr ? static_cast<uint32_t>(m_pMainWnd->GetSafeHwnd()) : 0;
  std::memcpy(view, &info, sizeof info);
  UnlockInstanceBlock(view, lock);
  return 1;
}

void CMainUIApp::TerminateProcessById(int processId) {
  // Never this process itself (a record it wrote earlier).
  if (processId <= 0 || static_cast<DWORD>(processId) == GetCurrentProcessId()) return;
  // Process ids are reused, so a stale record may name an unrelated program. Comparing the image
  // name, ignoring case, spares it.
  if (strcasecmp(GetProcessImageName(static_cast<DWORD>(processId)).c_str(), kClientImage) != 0) return;
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(processId));
  if (process == 0) return;
  APP_LOG(3, "CMainUIApp::TerminateProcessById", "Terminate %d", processId);
  TerminateProcess(process, 0);
  CloseHandle(process);
}
