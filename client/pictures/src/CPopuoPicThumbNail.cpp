/*
 * Shows a small topmost popup for a saved picture or clip and slides it up from the bottom right
 * corner of the work area. CreatePopup has to attach the skin form first, because Fun_Show fills
 * and repaints that form's controls. Fun_Show also adds the file to the work archive, then parks
 * the window below the work area and starts a timer whose ticks reach OnTimer through WindowProc.
 * Clicks arrive by the same route and either hide the popup or open the remembered folder.
 */
#include "pictures/CPopuoPicThumbNail.h"

#include <cstring>

#include "common/StringConv.h"
#include "pictures/PictureText.h"
#include "pictures/WorkArchive.h"
#include "solvind32/Solvind32.h"
#include "winapi/process.h"
#include "winapi/winuser.h"

namespace {
constexpr UINT_PTR kSlideTimer = 1;
constexpr UINT kSlidePeriodMs = 15;
}  // namespace

CPopuoPicThumbNail::~CPopuoPicThumbNail() {
  if (GetSafeHwnd() != 0) DestroyWindow();
}

BOOL CPopuoPicThumbNail::CreatePopup(CWnd* owner) {
  RECT r{0, 0, 260, 200};
  if (!CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, nullptr, "MiniPicThumbNail", WS_POPUP, r, owner, 0)) return FALSE;
  m_pForm = Skin_AttachForm("MiniPicThumbNail", GetSafeHwnd());
  return m_pForm != nullptr;
}

CSkinCtrl* CPopuoPicThumbNail::FindCtrl(const char* name) const {
  return m_pForm != nullptr ? SkinForm_FindControl(m_pForm, SKIN_FIND_CONTROL, name, true) : nullptr;
}

void CPopuoPicThumbNail::Fun_Show(const SNAP_FILE_INFO* file) {
  if (file == nullptr) return;
  std::string full;
  std::string thumb;
  // The record's text fields are read up to their width at most, so a completely filled field
  // needs no terminating zero.
  SnapRecordPaths(std::string(file->folder, strnlen(file->folder, sizeof file->folder)),
                  std::string(file->fileName, strnlen(file->fileName, sizeof file->fileName)), full, thumb);
  std::string folder;
  std::string name;
  // A path without a separator ends the call here, before anything is archived or shown.
  if (!SplitFilePath(full, folder, name)) return;
  AddFileToWorkArchive(folder, name, file->clipFlag, file->beginTime,
                       std::string(file->camera, strnlen(file->camera, sizeof file->camera)),
                       "CPopuoPicThumbNail::Fun_Show");
  m_strFolder = folder;
  CSkinCtrl* area = FindCtrl("MiniPicShowArea");
  if (area != nullptr) SkinCtrl_SetImageFile(area, LocalPath(thumb).c_str());
  if (CSkinCtrl* label = FindCtrl("StaticMiniPicName")) SetCtrlText(label, name.c_str());
  CSkinCtrl* mark = FindCtrl("MiniRecIcon");
  CSkinCtrl* title = FindCtrl("StaticMiniPicTitle");
  if (file->clipFlag != 0) {
    if (mark != nullptr && area != nullptr) {
      RECT a, m;
      SkinCtrl_GetRect(area, &a);
      SkinCtrl_GetRect(mark, &m);
      // Puts the mark in the lower left corner of the picture area at its own size: with an area
      // of 10,10 to 110,90 and a 16 by 16 mark, it lands on 10,74 to 26,90.
      SkinCtrl_SetRect(mark, a.left, a.bottom - (m.bottom - m.top), a.left + (m.right - m.left), a.bottom);
      SkinCtrl_Show(mark, true);
    }
    if (title != nullptr) SetCtrlText(title, Utf8ToAnsi("录像").c_str());
  } else {
    if (mark != nullptr) SkinCtrl_Show(mark, false);
    if (title != nullptr) SetCtrlText(title, Utf8ToAnsi("截图").c_str());
  }
  RECT work{0, 0, 0, 0};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  RECT window;
  GetWindowRect(&window);
  // A new show during a running slide starts over from below the work area, so the distance
  // counted so far must go too.
  m_nOffset = 0;
  ::SetWindowPos(GetSafeHwnd(), HWND_TOPMOST, work.right - (window.right - window.left) - 3, work.bottom, 0, 0, SWP_NOSIZE);
  ShowWindow(SW_SHOW);
  SkinForm_Repaint(m_pForm);
  SetTimer(kSlideTimer, kSlidePeriodMs);
}

void CPopuoPicThumbNail::OnTimer(UINT_PTR id) {
  if (id != kSlideTimer) return;
  RECT window;
  GetWindowRect(&window);
  const int height = window.bottom - window.top;
  if (m_nOffset < height) {
    // One tick lifts the window by a tenth of its height. At 200 pixels that is ten steps of 20,
    // and the eleventh tick finds the offset at 200 and stops the timer.
    m_nOffset += height / 10;
    MoveWindow(window.left, window.top - height / 10, window.right - window.left, height, TRUE);
  } else {
    m_nOffset = 0;
    KillTimer(kSlideTimer);
  }
}

void CPopuoPicThumbNail::OnSkinButton(CSkinCtrl* ctrl) {
  if (ctrl == nullptr) return;
  if (ctrl == FindCtrl("BtnMiniPicExit")) {
    ShowWindow(SW_HIDE);
  } else if (ctrl == FindCtrl("StaticMiniPicName") && !m_strFolder.empty()) {
    ShellExecuteA(GetSafeHwnd(), "open", LocalPath(m_strFolder).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
}

LRESULT CPopuoPicThumbNail::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SKIN_CLICKED: OnSkinButton(reinterpret_cast<CSkinCtrl*>(wParam)); return 0;
    case WM_TIMER:
      OnTimer(wParam);
      return 0;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
