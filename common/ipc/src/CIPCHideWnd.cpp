/*
 * Receives a worker's commands through a hidden window and shows the client that the worker is
 * alive. Create must come before StartHeartBeat, which fills the fields that the window's handlers
 * use. From then on a command goes from WindowProc through OnCopyData to the callback, and each
 * timer tick either posts a heartbeat or ends the message loop. All of this needs the thread that
 * called Create to keep pumping messages.
 */
#include "ipc/CIPCHideWnd.h"

#include "ipc/IPCMessages.h"
#include "mirrel/mirrel.h"
#include "winapi/process.h"

namespace {
const char kClassName[] = "CIPCHideWnd";
constexpr UINT_PTR kHeartBeatTimer = 0;
}  // namespace

CIPCHideWnd::CIPCHideWnd() : m_dwProcessId(GetCurrentProcessId()) {}

CIPCHideWnd::~CIPCHideWnd() { Destroy(); }

BOOL CIPCHideWnd::Create() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hCursor = LoadCursorA(0, IDC_ARROW);
  wc.lpszClassName = kClassName;
  WNDCLASSA existing{};
  // A second object in the same process finds the class already there; registering the name again
  // would fail.
  if (!GetClassInfoA(0, kClassName, &existing) && RegisterClassA(&wc) == 0) return FALSE;
  constexpr DWORD kClientEdge = 0x00000200;
  m_hWnd = CreateWindowExA(kClientEdge, kClassName, "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, 0, this);
  if (m_hWnd == 0) return FALSE;
  ShowWindow(m_hWnd, SW_HIDE);
  return TRUE;
}

void CIPCHideWnd::Destroy() {
  if (m_hWnd == 0) return;
  HWND hwnd = m_hWnd;
  // The handle is cleared first, so GetSafeHwnd gives 0 while DestroyWindow runs its messages, and
  // a second call, as from the destructor, does nothing.
  m_hWnd = 0;
  DestroyWindow(hwnd);
}

void CIPCHideWnd::StartHeartBeat(IPC_RECV_CALLBACK callback, IPCRecv* recv, int processKey, HWND clientWnd) {
  m_pfnRecv = callback;
  m_pRecv = recv;
  m_nProcessKey = processKey;
  m_hClientWnd = clientWnd;
  PostHeartBeat();
  SetTimer(m_hWnd, kHeartBeatTimer, IPC_HEARTBEAT_MS, nullptr);
}

void CIPCHideWnd::StopHeartBeat() {
  if (m_hWnd != 0) KillTimer(m_hWnd, kHeartBeatTimer);
}

void CIPCHideWnd::PostHeartBeat() {
  if (!m_bPaused) PostMessageA(m_hClientWnd, WM_PROCESS_HEARTBEAT, m_nProcessKey, m_dwProcessId);
}

LRESULT CIPCHideWnd::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    // Create passed its object as the create parameter. Messages that arrive before WM_NCCREATE
    // find no object and go to DefWindowProcA.
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* self = reinterpret_cast<CIPCHideWnd*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (self != nullptr) {
    if (msg == WM_COPYDATA) return self->OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    if (msg == WM_TIMER && wParam == kHeartBeatTimer) self->OnTimer();
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

bool CIPCHideWnd::FromClient() const {
  const DWORD sender = GetMessageSenderProcessId();
  if (sender == 0 || sender == m_dwProcessId) return true;
  DWORD client = 0;
  // With no client window, or one already destroyed, client stays 0 and another process is
  // refused.
  if (m_hClientWnd != 0) GetWindowThreadProcessId(m_hClientWnd, &client);
  if (client != 0 && sender == client) return true;
  mirrel_write(5, "MainUI", "<%d>\t<%s>,Command from process %u refused: not the client of this worker", __LINE__,
               "CIPCHideWnd::OnCopyData", static_cast<unsigned>(sender));
  return false;
}

LRESULT CIPCHideWnd::OnCopyData(const COPYDATASTRUCT* envelope) {
  if (envelope == nullptr) return 0;
  // Only the client whose window the worker serves gives it commands.
  if (!FromClient()) return 0;
  // Command 0 does not reach the callback: it ends the message loop of the thread that owns the
  // window.
  if (envelope->dwData == 0) {
    mirrel_write(3, "MainUI", "<%d>\t<%s>,Vellicor WM_QUIT", __LINE__, "CIPCHideWnd::OnCopyData");
    PostQuitMessage(0);
    return 1;
  }
  if (m_pfnRecv != nullptr) {
    m_pfnRecv(static_cast<int>(envelope->dwData), envelope->lpData, static_cast<int>(envelope->cbData), m_pRecv);
  }
  return 1;
}

void CIPCHideWnd::OnTimer() {
  if (IsWindow(m_hClientWnd)) {
    PostHeartBeat();
  } else {
    // The client is gone: the worker ends with it.
    PostQuitMessage(0);
  }
}
