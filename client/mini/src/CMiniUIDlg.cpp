/*
 * Runs the player's frame window: it owns the play window, moves and resizes itself by mouse
 * without a system frame's help, and receives the reports of the worker processes. OnCreate builds
 * the play window and starts the workers; OnInitDialog then launches the start-up run, whose steps
 * come back as messages for OnStartupStep. A drag runs from OnLButtonDown through OnMouseMove to
 * OnLButtonUp and is measured from the press point and window rectangle saved at its start.
 * OnDestroy waits for the start-up run before it releases the shared managers. Worker messages are
 * acted on only after the sender has been checked.
 */
#include "mini/CMiniUIDlg.h"

#include <cstring>

#include "codepage/codepage.h"
#include "core/ClientConfigMgr.h"
#include "core/ColorMgr.h"
#include "core/IMainUIApp.h"
#include "core/MainUIDlg.h"
#include "core/WorkProcessMgr.h"
#include "protocol/WorkResultMsg.h"
#include "dialogs/MyMessageBox.h"
#include "live/CameraPlatLog.h"
#include "ipc/IPCMessages.h"
#include "mini/MiniStartup.h"
#include "mfc/CPaintDC.h"
#include "mirrel/mirrel.h"
#include "winapi/Resource.h"
#include "winapi/gdi.h"
#include "winapi/winuser.h"

namespace {

constexpr UINT WM_MINI_CLOSE = 11071;
constexpr UINT WM_MINI_CONFIG_CHANGED = 11073;

}  // namespace

constexpr UINT_PTR kReleaseTimer = 1;
constexpr WORD kAppIconId = 128;
constexpr int kIconicColour = 12;
constexpr UINT kReleaseTimerMs = 10;
constexpr COLORREF kFrameColour = RGB(128, 128, 128);
constexpr int kFrameWidth = 3;

CMiniUIDlg::CMiniUIDlg(CWnd* parent)
    : CDialog(IDD, parent), m_monitors(MiniMonitorTable()), m_messageBox([](HWND owner, const std::string& text) {
        CMyMessageBox::Show(text, 0, CWnd::FromHandle(owner));
      }),
      m_hIcon(::LoadIconA(0, MAKEINTRESOURCEA(kAppIconId))) {}

namespace {

// Reads a fixed-width field that may fill its whole width and so lack a terminator.
std::string FieldText(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

}  // namespace

// Only the records this dialog knows are read, and only at their own size.
LRESULT CMiniUIDlg::OnCopyData(LPARAM lParam) {
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  if (data == nullptr || data->dwData != PLAY_COPYDATA_TALK) return 0;
  if (data->lpData == nullptr || data->cbData != sizeof(TALK_RESULT_INFO)) return 0;
  // The record is used only if it comes from one of this program's own workers. Returning 0 lets
  // WindowProc pass the message on to CDialog.
  if (!CWorkProcessMgr::GetInstance()->FromOwnWorker("Talk record")) return 0;
  TALK_RESULT_INFO talk;
  // Copied because the sender's buffer is valid only while this message is being handled.
  std::memcpy(&talk, data->lpData, sizeof talk);
  OnTalkResult(talk);
  return 1;
}

// A result of 0 is success. Any other value resets the talk button and shows the message. The log
// goes by the sign: from 0 up it uses the texts in the record, below 0 a fixed failure text. A
// result of 5 therefore gives both a message and the record's own log entry.
void CMiniUIDlg::OnTalkResult(const TALK_RESULT_INFO& talk) {
  if (talk.result != 0) {
    if (CPlayRealCtrlWnd* bar = m_playWnd.GetLiveBar()) {
      bar->SetButtonState(13, 0);
      bar->SetTalkText(CString(codepage::Utf8ToGbk("语音对讲").c_str()));
    }
    m_messageBox(m_hWnd, FieldText(talk.message, sizeof talk.message));
  }
  // Only the index code is filled in; the rest of the camera record keeps its defaults.
  TASK_BEGIN_INFO camera;
  codepage::CopyField(camera.indexCode, FieldText(talk.camera, sizeof talk.camera));
  if (talk.result >= 0) {
    PostCameraPlatLog(camera, FieldText(talk.text1320, sizeof talk.text1320),
                           FieldText(talk.text2376, sizeof talk.text2376),
                           FieldText(talk.text1352, sizeof talk.text1352),
                           FieldText(talk.text1160, sizeof talk.text1160), "vaz_010100");
  } else {
    PostCameraPlatLog(camera, "语音对讲", "语音对讲失败", "vaz_010100");
  }
}

CMiniUIDlg::~CMiniUIDlg() {
  if (GetSafeHwnd()) DestroyWindow();
}

int CMiniUIDlg::OnCreate() {
  // Has to come before MoveWindow below, whose WM_SIZE fits the play window to the client area
  // only if it already exists.
  m_playWnd.CreatePlayWnd(this);
  MINIUI_CONFIG_INFO mini;
  CClientConfigMgr::GetInstance()->GetMiniUIConfig(mini);
  MoveWindow(0, 0, mini.defaultWidth, mini.defaultHeight);
  // Centres the window by the size just set, so it has to follow MoveWindow.
  CenterWindow();
  IMainUIApp* app = GetMainUIApp();
  CWorkProcessMgr::GetInstance()->InitProcess(m_hWnd, app != nullptr ? app->GetAppFolder() : std::string());
  // Changes only the stacking order; the two flags make the zero position and size count for
  // nothing.
  if (mini.wndTopMost != 0) ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  mirrel_write(MIRREL_TRACE, "MainUI", "<%d>\t<%s>,%s", __LINE__, "CMiniUIDlg::OnCreate", "CMiniUIDlg OnCreate End");
  return 0;
}

BOOL CMiniUIDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SendMessage(WM_SETICON, ICON_BIG, static_cast<LPARAM>(m_hIcon));
  SendMessage(WM_SETICON, ICON_SMALL, static_cast<LPARAM>(m_hIcon));
  IMainUIApp* app = GetMainUIApp();
  // Started last, when the dialog and its play window exist to receive the steps. Until then
  // m_startup is empty, which OnStartupStep and OnDestroy both allow for.
  m_startup = CMiniStartup::Start(m_hWnd, app != nullptr ? app->GetAppCmdLine() : std::string());
  return TRUE;
}

// The window work of the start-up run, in the order of its steps.
void CMiniUIDlg::OnStartupStep() {
  MINI_STARTUP_STEP step;
  // One message takes one step. A message that finds no run or no step waiting does nothing.
  if (!m_startup || !m_startup->TakeStep(step)) return;
  switch (step.kind) {
    case MINI_STARTUP_STEP::kProgress:
      m_playWnd.ShowProgress(CString(step.text.c_str()));
      break;
    case MINI_STARTUP_STEP::kMode:
      m_playWnd.SwitchPlayMode(step.value, 0);
      break;
    case MINI_STARTUP_STEP::kEasyMode:
      m_playWnd.SetEasyMode(step.value);
      break;
    case MINI_STARTUP_STEP::kCamera:
      // The camera is kept here as well as given to the play window, and the step's text becomes
      // the window title.
      m_camera = step.camera;
      SetWindowText(step.text.c_str());
      m_playWnd.SetTaskInfo(step.camera);
      break;
  }
}

void CMiniUIDlg::OnDestroy() {
  // The run may sit in a platform call that does not answer: it is given
  // the time it may take and then left to end on its own, with nothing of
  // this dialog left to reach.
  const bool ended = !m_startup || m_startup->WaitAndDetach(kStartupWaitMs);
  if (!ended) {
    mirrel_write(MIRREL_WARN, "MainUI", "<%d>\t<%s>,%s", __LINE__, "CMiniUIDlg::OnDestroy",
                 "InitParam still running, left behind");
  }
  // A press may still be under way, so its timer and its outline window are cleared up here too.
  KillTimer(kReleaseTimer);
  if (m_pOutline) {
    m_pOutline->DestroyWindow();
    m_pOutline.reset();
  }
  // The play window goes before the managers are released below, because its bars send their
  // commands through them.
  if (m_playWnd.GetSafeHwnd()) m_playWnd.DestroyWindow();
  // A run left behind still reaches the configuration and the workers (the
  // connection waits for the first worker): those stay until the process ends.
  if (!ended) return;
  // Reached only when the start-up run has ended, so it can no longer call on these two.
  CClientConfigMgr::ReleaseInstance();
  CWorkProcessMgr::ReleaseInstance();
}

// Begins a move or a resize. A press posted with flags 0, as the bars post theirs, carries no
// position, so for those the pointer is asked instead.
void CMiniUIDlg::OnLButtonDown(WPARAM flags, LPARAM at) {
  // Where the button went down, not where the pointer is by the time the
  // press is handled: on a busy machine the pointer has moved on, and a drag
  // measured from there would lose the way moved meanwhile.
  if ((flags & MK_LBUTTON) != 0) {
    m_ptPress = POINT{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    // The press point is kept in screen coordinates. Client coordinates would shift along with the
    // window during a move.
    ClientToScreen(&m_ptPress);
  } else {
    ::GetCursorPos(&m_ptPress);
  }
  // Stays fixed for the whole drag. Each new position is worked out from it and not from the last
  // one, so rounding or missed moves do not add up.
  GetWindowRect(&m_rcPress);
  UpdateSizeCursor();
  m_edges = EdgesAt(m_ptPress, m_rcPress);
  // A press away from all four edges moves the whole window.
  m_bMove = !m_edges.top && !m_edges.bottom && !m_edges.left && !m_edges.right;
  // A second press before the release keeps the outline window that is already there.
  if (m_edges.Any() && !m_pOutline) {
    auto outline = std::make_unique<CDesktopDrawWnd>();
    outline->SetPaintProc(&CMiniUIDlg::DrawResizeFrame, this);
    // Set before the window is created, because DrawResizeFrame needs it for the first paint.
    m_rcOutline = OutlineArea(m_monitors);
    // Resizing goes on without the outline when its window cannot be had.
    if (outline->CreateOver(m_rcOutline)) m_pOutline = std::move(outline);
  }
  // The button can come up where no release message reaches this dialog. The timer looks at the
  // button itself and posts the release in that case.
  SetTimer(kReleaseTimer, kReleaseTimerMs);
}

void CMiniUIDlg::OnMouseMove() {
  UpdateSizeCursor();
  if (m_edges.Any()) {
    // During a resize only the outline is redrawn; the window keeps its size until the button is
    // released.
    if (m_pOutline) m_pOutline->Invalidate();
    return;
  }
  // m_bMove is set only between a press and its release, so plain pointer movement ends here. In
  // zoom mode the window does not move either.
  if (!m_bMove || m_playWnd.IsZoomMode()) return;
  POINT cursor{0, 0};
  ::GetCursorPos(&cursor);
  // Adds the way the pointer has gone since the press to the saved corner. Pressed at 500,300 with
  // the corner at 400,200, a pointer now at 530,310 puts the corner at 430,210. The size stays the
  // same.
  MoveWindow(m_rcPress.left + cursor.x - m_ptPress.x, m_rcPress.top + cursor.y - m_ptPress.y,
             m_rcPress.right - m_rcPress.left, m_rcPress.bottom - m_rcPress.top);
}

void CMiniUIDlg::OnLButtonUp() {
  // Stopped first, or the timer would go on posting releases.
  KillTimer(kReleaseTimer);
  RECT resized{0, 0, 0, 0};
  // Has to run before m_edges is cleared, since the new size depends on the edges taken at the
  // press.
  if (CalcResizeRect(resized) == 1) {
    MoveWindow(resized.left, resized.top, resized.right - resized.left, resized.bottom - resized.top);
  }
  ::SetCursor(::LoadCursorA(0, IDC_ARROW));
  // With no edges and no move set, OnMouseMove leaves the window alone until the next press.
  m_edges = MINI_EDGE_FLAGS();
  m_bMove = false;
  if (m_pOutline) {
    m_pOutline->DestroyWindow();
    m_pOutline.reset();
  }
}

void CMiniUIDlg::UpdateSizeCursor() const {
  POINT cursor{0, 0};
  ::GetCursorPos(&cursor);
  RECT window{0, 0, 0, 0};
  GetWindowRect(&window);
  // Away from the edges there is no shape, and the cursor is left as it is.
  if (LPCSTR shape = SizeCursorOf(EdgesAt(cursor, window))) ::SetCursor(::LoadCursorA(0, shape));
}

// Works out the rectangle for the current pointer without changing anything, so the outline and
// the final resize both use it and agree. The minimum size is read from the configuration on each
// call.
int CMiniUIDlg::CalcResizeRect(RECT& out) const {
  POINT cursor{0, 0};
  ::GetCursorPos(&cursor);
  MINIUI_CONFIG_INFO mini;
  CClientConfigMgr::GetInstance()->GetMiniUIConfig(mini);
  // The leading colons are needed: without them the name would mean this method, which hides the
  // free function.
  return ::CalcResizeRect(m_rcPress, m_edges, cursor.x - m_ptPress.x, cursor.y - m_ptPress.y, mini.minWidth,
                          mini.minHeight, out);
}

// The new outline, drawn in one copy over the key colour that keeps the rest
// of the outline window see-through.
void CMiniUIDlg::DrawResizeFrame(HDC dc, void* context) {
  // The context is the dialog that OnLButtonDown registered together with this function.
  auto* self = static_cast<CMiniUIDlg*>(context);
  RECT frame{0, 0, 0, 0};
  if (self->CalcResizeRect(frame) == 0) return;
  // The outline area can begin at negative screen coordinates. If its left is -1920, a frame edge
  // at -1900 is drawn at 20.
  const RECT& area = self->m_rcOutline;
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  HDC memory = ::CreateCompatibleDC(dc);
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, width, height);
  // The old bitmap, and later the old pen, are kept to be selected back, because an object still
  // selected into a DC must not be deleted.
  HGDIOBJ oldBitmap = ::SelectObject(memory, bitmap);
  HBRUSH key = ::CreateSolidBrush(CDesktopDrawWnd::kKeyColour);
  RECT all{0, 0, width, height};
  ::FillRect(memory, &all, key);
  HPEN pen = ::CreatePen(PS_SOLID, kFrameWidth, kFrameColour);
  HGDIOBJ oldPen = ::SelectObject(memory, pen);
  // Screen coordinates, moved to the outline window's own origin.
  ::OffsetRect(&frame, -area.left, -area.top);
  ::MoveToEx(memory, frame.left, frame.top, nullptr);
  ::LineTo(memory, frame.right, frame.top);
  ::LineTo(memory, frame.right, frame.bottom);
  ::LineTo(memory, frame.left, frame.bottom);
  ::LineTo(memory, frame.left, frame.top);
  ::BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, oldPen);
  ::SelectObject(memory, oldBitmap);
  ::DeleteObject(pen);
  ::DeleteObject(key);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
}

// Returns false before touching the paint DC when the window is not minimised, so the update
// region is still there for CDialog to paint.
bool CMiniUIDlg::PaintIconic() {
  if (!::IsIconic(m_hWnd)) return false;
  CPaintDC dc(this);
  RECT client{0, 0, 0, 0};
  GetClientRect(&client);
  // The background first, in the play window's colour.
  dc.FillSolidRect(&client, CColorMgr::GetInstance()->GetColor(kIconicColour));
  SIZE icon{0, 0};
  // Centres the icon, with an odd gap rounded up: a client width of 35 and an icon of 32 give (35
  // - 32 + 1) / 2 = 2. If the size cannot be read, only the background is shown.
  if (::GetIconSize(m_hIcon, &icon))
    ::DrawIcon(dc.GetSafeHdc(), (client.right - icon.cx + 1) / 2, (client.bottom - icon.cy + 1) / 2, m_hIcon);
  return true;
}

BOOL CMiniUIDlg::PreTranslateMessage(MSG* msg) {
  // Only key presses and releases are looked at; everything else takes the normal way.
  if (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP) return CDialog::PreTranslateMessage(msg);
  const int key = static_cast<int>(msg->wParam);
  // Neither Enter nor Esc closes the player.
  if (msg->message == WM_KEYDOWN && (key == VK_ESCAPE || key == VK_RETURN)) return TRUE;
  const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  CClientConfigMgr* config = CClientConfigMgr::GetInstance();
  // Two of the keys can be configured, so their current settings are read for each key message.
  const int code = CMainUIDlg::TranslateHotKey(key, ctrl, config->GetHotKey(8), config->GetHotKey(9));
  if (msg->message == WM_KEYDOWN) {
    // The second argument tells a press, 0, from a release, 1.
    m_playWnd.Fun_ProcHotKey(code, 0);
  } else if (code >= 3 && code <= 6 && !m_playWnd.IsPlaybackMode()) {
    // Only the arrows of live view act on their release: they end a PTZ move.
    m_playWnd.Fun_ProcHotKey(code, 1);
  }
  // The key still goes through the normal dialog handling after a hot key has acted.
  return CDialog::PreTranslateMessage(msg);
}

LRESULT CMiniUIDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate();
    case WM_DESTROY:
      // Runs before the base class handles the message, while the dialog's own window can still be
      // used.
      OnDestroy();
      break;
    case WM_SIZE:
      // The first size messages can arrive before OnCreate has made the play window.
      if (m_playWnd.GetSafeHwnd()) {
        RECT client{0, 0, 0, 0};
        GetClientRect(&client);
        m_playWnd.MoveWindow(client);
      }
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(wParam, lParam);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove();
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp();
      return 0;
    case WM_TIMER:
      // The high bit tells whether the button is down right now. The release is posted, so it
      // takes the same path as a real one, and OnLButtonUp then stops the timer.
      if (wParam == kReleaseTimer && (::GetAsyncKeyState(VK_LBUTTON) & 0x8000) == 0) PostMessage(WM_LBUTTONUP);
      return 0;
    case WM_PAINT:
      // Without a minimised window nothing has been painted yet, and CDialog does it.
      if (PaintIconic()) return 0;
      break;
    case WM_QUERYDRAGICON:
      return static_cast<LRESULT>(m_hIcon);
    case WM_COPYDATA:
      if (OnCopyData(lParam) == 1) return 1;
      break;
    case WM_MINI_STARTUP_STEP:
      OnStartupStep();
      return 0;
    case WM_MINI_PLAY_REAL:
      m_playWnd.Fun_StartPlayReal();
      return 0;
    case WM_MINI_PLAY_BACK:
      // The play window is put into playback mode before playback is started in it.
      m_playWnd.SwitchPlayMode(1, 0);
      m_playWnd.Fun_StartPlayBack(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam));
      return 0;
    case WM_MINI_CLOSE:
      EndDialog(IDCANCEL);
      return 0;
    case WM_MINI_CONFIG_CHANGED:
      m_playWnd.OnConfigChanged();
      return 0;
    case WM_PROCESS_IPCWND: {
      CWorkProcessMgr* mgr = CWorkProcessMgr::GetInstance();
      // The handle in lParam is checked against the program's own workers before it is registered.
      if (!mgr->FromOwnWorker("IPC window", static_cast<HWND>(lParam))) return 0;
      return mgr->OnProcessIPCWnd(static_cast<int>(wParam), static_cast<HWND>(lParam));
    }
    case WM_PROCESS_HEARTBEAT: {
      CWorkProcessMgr* mgr = CWorkProcessMgr::GetInstance();
      // A heartbeat from any other sender is dropped, and the answer is 0 either way.
      if (mgr->FromOwnWorker("Heartbeat", static_cast<int>(lParam))) {
        mgr->OnHeartBeat(static_cast<int>(wParam), static_cast<int>(lParam));
      }
      return 0;
    }
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
