/*
 * Turns page requests into launches of the registered client and hosts the windows that client
 * sends back. A request passes from ContainOCX_Init or ContainOCX_Do through Launch, carrying this
 * control's window handle. The client answers with window messages, which WindowProcedure routes
 * to the object stored in the window's user data. Create must therefore come before a launch whose
 * pages are to be hosted; without it the handle sent is 0. pageMode_ picks the page that OnSize
 * fits, and previousParent_ is what OnDestroy closes.
 */
#include "corvantix/CCorvantixCtrl.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "common/AdmitMessages.h"
#include "common/ProtocolCommand.h"
#include "common/ProtocolHelpers.h"
#include "winapi/process.h"
#include "winapi/registry.h"
#include "winapi/winuser.h"

namespace {

constexpr char kClassName[] = "CorvantixCtrl";

std::string Lower(std::string text) {
  // tolower is undefined for negative values other than EOF, so each char comes in as unsigned.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The host's own items of the launch text: a page that could set them
// would choose the window the client hands its pages to.
bool CarriesHostItems(const std::string& text) {
  // Matching ignores case and position, so "PARENTWND:1" is caught, and so is a name buried inside
  // a value.
  const std::string lower = Lower(text);
  return lower.find("parentwnd") != std::string::npos || lower.find("versiontag") != std::string::npos;
}

}  // namespace

// The first match of key wins and case counts, so callers lower the text first. Without an end
// mark find gives npos and the whole rest is returned: "wndcount:4" yields "4". A leading quote
// lets the value hold semicolons.
std::string CCorvantixCtrl::GetKeyValue(const std::string& text, const std::string& key, char end) {
  const size_t at = text.find(key);
  if (at == std::string::npos) return "";
  std::string rest = text.substr(at + key.size());
  if (!rest.empty() && rest[0] == '"') {
    rest.erase(0, 1);
    end = '"';
  }
  return rest.substr(0, rest.find(end));
}

std::string CCorvantixCtrl::FindClientProgram() {
  HKEY key = 0;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "qorkavrel\\shell\\open\\command", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return "";
  char value[256] = {};
  // One byte is held back so that the zeroed buffer stays terminated; a longer command makes the
  // query fail and counts as no client.
  DWORD size = sizeof value - 1;
  LSTATUS status = RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return "";
  const std::string program = ProgramOfCommand(std::string(value, strnlen(value, size)));
  return IsFileExist(program.c_str(), true) ? program : "";
}

bool CCorvantixCtrl::Create(HWND parent, const RECT& rect) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &CCorvantixCtrl::WindowProcedure;
  wc.lpszClassName = kClassName;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  // Registering again for a second control fails because the class exists, which does no harm, so
  // the result is not checked.
  RegisterClassA(&wc);
  const DWORD style = (parent != 0 ? WS_CHILD : WS_OVERLAPPED) | WS_VISIBLE | WS_CLIPCHILDREN;
  hwnd_ = CreateWindowExA(0, kClassName, "", style, rect.left, rect.top, rect.right - rect.left,
                          rect.bottom - rect.top, parent, 0, 0, nullptr);
  if (hwnd_ == 0) return false;
  // Messages sent during creation arrive before this pointer is set and get default handling.
  SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // The hosted client's window notices.
  AdmitMessages(hwnd_, {corvantix::WM_OCX_WND_NOTIFY});
  return true;
}

CCorvantixCtrl::~CCorvantixCtrl() {
  // DestroyWindow runs OnDestroy while the object is still whole. A window already destroyed has
  // set hwnd_ to 0 and is skipped.
  if (hwnd_ != 0 && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

long CCorvantixCtrl::Launch(const std::string& program, const std::string& text) const {
  HINSTANCE started = ShellExecuteA(0, "open", program.c_str(), text.c_str(), nullptr, SW_HIDE);
  // ShellExecuteA reports success by a value above 32; lower ones are error codes.
  return started > 32 ? 1 : -2;
}

long CCorvantixCtrl::ContainOCX_Init(const std::string& bStr) {
  const std::string program = FindClientProgram();
  if (program.empty()) return -1;
  const std::string text = Lower(bStr);
  const std::string reqType = GetKeyValue(text, "reqtype:");
  const std::string wndCount = GetKeyValue(text, "wndcount:");
  const std::string versionTag = GetKeyValue(text, "versiontag:");
  // The extracted values are checked, not the whole text, because a version tag is allowed here. A
  // quoted value could still smuggle an item in: versiontag:"v;ParentWnd:9" gives -2.
  if (CarriesHostItems(reqType + ";" + wndCount + ";" + versionTag)) return -2;
  versionTag_ = versionTag.empty() ? "pelmora" : versionTag;
  // Another reqtype leaves the mode as it was but is still sent to the client.
  if (reqType == "playreal") pageMode_ = 1;
  else if (reqType == "playback") pageMode_ = 0;
  std::string launch = "qorkavrel://VersionTag:" + versionTag_ + ";ParentWnd:" + std::to_string(hwnd_) +
                       ";Reqtype:" + reqType + ";";
  if (!wndCount.empty()) launch += "wndcount:" + wndCount + ";";
  return Launch(program, launch);
}

long CCorvantixCtrl::ContainOCX_Do(const std::string& bStr) {
  const std::string program = FindClientProgram();
  if (program.empty()) return -1;
  const std::string exitValue = GetKeyValue(Lower(bStr), "exit:");
  if (versionTag_.empty()) versionTag_ = "pelmora";
  // The whole value is compared, so "exit:10" is launched as an ordinary request.
  if (exitValue == "1") {
    if (m_hVDMain != 0) {
      std::fprintf(stderr, "WM_CLOSE m_hVDMain ======> %u\n", static_cast<unsigned>(m_hVDMain));
      PostMessageA(m_hVDMain, WM_CLOSE, 0, 0);
    }
    return 0;
  }
  // The page's text is passed on unchanged, so all of it is checked, unlike in ContainOCX_Init.
  if (CarriesHostItems(bStr)) return -2;
  return Launch(program, "qorkavrel://VersionTag:" + versionTag_ + ";ParentWnd:" + std::to_string(hwnd_) + ";" + bStr);
}

long CCorvantixCtrl::ContainOCX_GetInitState() const { return m_hVDMain != 0 && IsWindow(m_hVDMain) ? 0 : 1; }

void CCorvantixCtrl::FillClientArea(HWND window) const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  MoveWindow(window, 0, 0, client.right, client.bottom, TRUE);
}

LRESULT CCorvantixCtrl::OnWndNotify(WPARAM kind, HWND window) {
  if (kind == 0 || kind == 1) pageMode_ = static_cast<int>(kind);
  if (!IsWindow(window)) return 0;
  // The main window is only remembered for closing and for the init state; it is never made a
  // child.
  if (kind == 3) {
    m_hVDMain = window;
    std::fprintf(stderr, "Start m_hVDMain Succeed ======> %u\n", static_cast<unsigned>(window));
    return 0;
  }
  // Another process's parent is known to SetParent, not to GetParent.
  const HWND parentBefore = GetParent(window);
  const HWND replaced = SetParent(window, hwnd_);
  // Only the first parent is kept: a page handed over again would name this control as its parent,
  // and OnDestroy would then post the close to itself.
  if (previousParent_ == 0) previousParent_ = parentBefore != 0 ? parentBefore : replaced;
  FillClientArea(window);
  ShowWindow(window, SW_SHOW);
  if (kind == 0) {
    playback_ = window;
    if (IsWindow(realPlay_)) ShowWindow(realPlay_, SW_HIDE);
  } else if (kind == 1) {
    realPlay_ = window;
    if (IsWindow(playback_)) ShowWindow(playback_, SW_HIDE);
  }
  return 0;
}

LRESULT CCorvantixCtrl::OnCopyData(const COPYDATASTRUCT* data) {
  if (data == nullptr || data->dwData != corvantix::kSnapshotData) return FALSE;
  if (data->lpData == nullptr) return FALSE;
  const char* bytes = static_cast<const char*>(data->lpData);
  // The sender need not end its text with a NUL, so the length is bounded by cbData.
  const std::string text(bytes, strnlen(bytes, data->cbData));
  if (sink_ != nullptr) sink_->OperEndNotify(text, 3);
  return TRUE;
}

void CCorvantixCtrl::OnSize() {
  // Only the page of the current mode is fitted; the hidden one keeps its size until it is handed
  // over again.
  HWND current = pageMode_ == 0 ? playback_ : realPlay_;
  if (current != 0 && IsWindow(current)) FillClientArea(current);
}

void CCorvantixCtrl::OnDestroy() {
  if (previousParent_ != 0) PostMessageA(previousParent_, WM_CLOSE, 0, 0);
  hwnd_ = 0;
}

LRESULT CCorvantixCtrl::WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CCorvantixCtrl*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (self != nullptr) {
    switch (message) {
      case corvantix::WM_OCX_WND_NOTIFY: return self->OnWndNotify(wParam, static_cast<HWND>(lParam));
      case WM_COPYDATA: return self->OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
      // Size and destroy messages go on to the default procedure after their handler, while the
      // two client messages return their handler's result.
      case WM_SIZE: self->OnSize(); break;
      case WM_DESTROY: self->OnDestroy(); break;
      default: break;
    }
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}
