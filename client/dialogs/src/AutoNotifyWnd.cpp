/*
 * Shows a small notice that slides up from the bottom right corner of the work area, either for a
 * saved file or for a plain text. Both Show methods fill the same three captions and then call
 * SlideIn, which parks the window below the work area and starts the timer that OnTimer uses to
 * raise it step by step. The path button's caption is also the data for a click on it: the folder
 * to open is read back from there.
 */
#include "dialogs/AutoNotifyWnd.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "codepage/codepage.h"
#include "dialogs/DialogMessages.h"
#include "solvind32/Solvind32.h"
#include "winapi/process.h"

namespace {

constexpr UINT_PTR kSlideTimer = 1;
constexpr UINT kSlidePeriodMs = 15;
constexpr int kRightMargin = 3;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Gives the folder part of a path, or an empty string when there is nothing to open.
// "/home/u/a.jpg" gives "/home/u" if that directory exists, while "C:\pic\a.jpg" gives nothing
// because the folder must start with a slash.
std::string AutoNotify_FolderToOpen(const std::string& caption) {
  const size_t cut = caption.find_last_of("\\/");
  // A cut at 0, as in "/a.jpg", would leave an empty folder name, so folder[0] below is read only
  // when there is a character.
  if (cut == std::string::npos || cut == 0) return std::string();
  const std::string folder = caption.substr(0, cut);
  struct stat st {};
  if (folder[0] != '/' || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::string();
  return folder;
}

BEGIN_MESSAGE_MAP(CAutoNotifyWnd, CDialog)
  ON_WM_TIMER()
  ON_MESSAGE(WM_SKIN_CLICKED, &CAutoNotifyWnd::OnSkinClick)
END_MESSAGE_MAP()

CAutoNotifyWnd::CAutoNotifyWnd(CWnd* parent) : CDialog(IDD_AUTO_NOTIFY_DLG, parent) {}

BOOL CAutoNotifyWnd::OnInitDialog() {
  CDialog::OnInitDialog();
  CSkinForm* form = Skin_AttachForm("PopNotifyWndUI", m_hWnd);
  if (form == nullptr) return FALSE;
  m_pBtnClose = SkinForm_FindControl(form, SKIN_FIND_CONTROL, "BtnClose", true);
  m_pTitle = SkinForm_FindControl(form, SKIN_FIND_CONTROL, "stTitleText", true);
  m_pCamName = SkinForm_FindControl(form, SKIN_FIND_CONTROL, "StaticCamName", true);
  m_pBtnCasePath = SkinForm_FindControl(form, SKIN_FIND_CONTROL, "BtnCasePath", true);
  return TRUE;
}

void CAutoNotifyWnd::ShowFileNotify(const std::string& cameraName, const std::string& filePath) {
  SetCtrlText(m_pCamName, cameraName.c_str());
  SetCtrlText(m_pBtnCasePath, filePath.c_str());
  // The extensions are compared in lower case, so "A.JPG" counts as a picture too.
  const std::string lower = Lower(filePath);
  if (lower.find(".jpg") != std::string::npos || lower.find(".bmp") != std::string::npos) {
    SetCtrlText(m_pTitle, codepage::Utf8ToGbk("抓图成功").c_str());
  } else if (lower.find(".mp4") != std::string::npos) {
    SetCtrlText(m_pTitle, codepage::Utf8ToGbk("剪辑完成").c_str());
  }
  SlideIn();
}

void CAutoNotifyWnd::ShowTextNotify(const std::string& text) {
  if (text.empty()) return;
  SetCtrlText(m_pTitle, codepage::Utf8ToGbk("温馨提示~").c_str());
  SetCtrlText(m_pCamName, "");
  SetCtrlText(m_pBtnCasePath, text.c_str());
  SlideIn();
}

// Starts just below the work area, at its right edge; each tick moves it up.
void CAutoNotifyWnd::SlideIn() {
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  RECT client{};
  GetClientRect(&client);
  // A notice that arrives during a slide starts over from the bottom; setting the same timer id
  // again replaces the running timer.
  m_nSlid = 0;
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, work.right - (client.right - client.left) - kRightMargin, work.bottom, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE);
  // Shown without activation, so the notice does not take the keyboard from the window in use.
  ShowWindow(SW_SHOWNOACTIVATE);
  SetTimer(kSlideTimer, kSlidePeriodMs);
}

void CAutoNotifyWnd::OnTimer(UINT_PTR id) {
  if (id != kSlideTimer) return;
  RECT rc{};
  GetWindowRect(&rc);
  const int height = rc.bottom - rc.top;
  // Whole-pixel division: a height of 155 gives steps of 15, so the slide ends on the 11th tick,
  // 165 pixels up.
  const int step = height / 10;
  SetWindowPos(nullptr, rc.left, rc.top - step, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_nSlid += step;
  // A window lower than 10 pixels has a step of 0 and would never reach its height, so the timer
  // is stopped for that case as well.
  if (m_nSlid >= height || step <= 0) {
    m_nSlid = 0;
    KillTimer(kSlideTimer);
  }
}

LRESULT CAutoNotifyWnd::OnSkinClick(WPARAM wParam, LPARAM) {
  auto* ctrl = reinterpret_cast<CSkinCtrl*>(wParam);
  if (ctrl == m_pBtnClose) {
    KillTimer(kSlideTimer);
    ShowWindow(SW_HIDE);
  } else if (ctrl == m_pBtnCasePath) {
    OpenCaseFolder();
  }
  return 0;
}

// The caption may come from a gateway's answer: only a folder of this
// machine that exists is opened, as one argument of the desktop's opener.
void CAutoNotifyWnd::OpenCaseFolder() {
  const std::string folder = AutoNotify_FolderToOpen(SkinCtrl_GetText(m_pBtnCasePath));
  // An empty folder means the caption was a plain text or a path that cannot be opened; the click
  // then does nothing.
  if (!folder.empty()) ShellExecuteA(m_hWnd, "open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
