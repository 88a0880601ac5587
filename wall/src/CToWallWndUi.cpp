// The send-to-wall dialog's window: its skin form, the wall combo box, the
// wall view over the host control and the buttons.
#include <unistd.h>

#include "bexmoor/Bexmoor.h"
#include "mirrel/mirrel.h"
#include "pendrova/CToWallWnd.h"
#include "pendrova/PendrovaSettings.h"
#include "polvenna/Polvenna.h"
#include "solvind32/Solvind32.h"

namespace {

constexpr const char* kFile = "CToWallWndUi.cpp";
// The owner of the error callback's boxes.
HWND g_errorOwner = 0;

}  // namespace

// CToWallWnd::OnCreate hands this to the client as its error callback, so it runs without a window
// object and takes its owner from g_errorOwner. An empty text is replaced by the general
// connection message, so the box never comes up blank.
void CToWallWnd::ShowServerError(std::string text) {
  if (text.empty()) text = Polvenna_Text("LANTW_MSG_CONNENT_SERVER_FAILED");
  InfoCtrlShow(g_errorOwner, INFO_DIALOG_NOTICE, text.c_str());
}

// The cases that return keep their message from CWndBase, while WM_CREATE and WM_DESTROY break out
// of the switch and still reach the base class after the work done here.
LRESULT CToWallWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      OnCreate();
      break;
    case WM_DESTROY:
      layout_.DestroyWindow();
      break;
    case WM_TOWALL_INIT_SELECT:
      return OnInitSelect();
    case WM_TOWALL_SWITCHED:
      OnSwitchDone();
      return 0;
    case WM_SKIN_CLICKED:
      OnButton(reinterpret_cast<CSkinCtrl*>(wParam));
      return 0;
    // The low word of lParam is the row in the combo box, not the wall. The wall's index is read
    // back from the item data that AddTvWallList stored with that row.
    case WM_SKIN_COMBO_SELCHANGE: {
      const int item = LOWORD(lParam);
      if (combo_ != nullptr) TvWallSelectedChanged(static_cast<int>(SkinCombo_GetItemData(combo_, item)));
      return 0;
    }
    default:
      break;
  }
  return CWndBase::HandleMessage(message, wParam, lParam);
}

// The form and the controls were obtained through the skin, so their pointers are cleared together
// with it. Nulling skin_ also keeps a second call from releasing it twice.
void CToWallWnd::OnFinalMessage(HWND) {
  if (skin_ != nullptr) Skin_Release(skin_);
  skin_ = nullptr;
  form_ = nullptr;
  close_ = save_ = cancel_ = host_ = combo_ = nullptr;
}

// The steps depend on one another: the skin gives the form, the form gives the controls, and host_
// and combo_ must be found before the wall view and the wall list can use them.
void CToWallWnd::OnCreate() {
  // The skin's paths are relative to the plug-in's own folder.
  const std::string folder = PendrovaSettings::ModuleFolder();
  // A failed change of folder is only logged, and the skin is still tried from whatever folder is
  // current.
  if (chdir(folder.c_str()) != 0) {
    mirrel_write(4, "tvwall", "<%s [%d] - %s> <chdir %s failed>", kFile, __LINE__, "CToWallWnd::InitSkin", folder.c_str());
  }
  skin_ = Skin_OpenPackageA("skin\\public\\Tvwall\\ToTvwallSkin.dui", "skin\\public\\Tvwall\\ToTvwallSkin.skn");
  DUIGetLastError();
  // Without a skin there is no form, and the control look-ups below are skipped. The rest of the
  // dialog therefore tests its control pointers before using them.
  form_ = skin_ == nullptr ? nullptr : Skin_CreateForm(skin_, "DUIToWall", m_hWnd);
  if (form_ != nullptr) {
    close_ = SkinForm_FindControl(form_, SKIN_FIND_CONTROL, "BTNClose", true);
    save_ = SkinForm_FindControl(form_, SKIN_FIND_CONTROL, "BTNSave", true);
    cancel_ = SkinForm_FindControl(form_, SKIN_FIND_CONTROL, "BTNCancel", true);
    host_ = SkinForm_FindControl(form_, SKIN_FIND_CONTROL, "HOBJ_Layout", true);
    combo_ = SkinForm_FindControl(form_, SKIN_FIND_CONTROL, "comboBox_selectTvWall", true);
  }
  // Set before the callback is registered, because ShowServerError reads it as soon as the client
  // reports an error.
  g_errorOwner = m_hWnd;
  owner_ = m_hWnd;
  if (client_ != nullptr) {
    client_->SetErrorCallBack(ShowServerError);
    client_->SetLogCallBack(WriteToLog);
  }
  CreateLayoutWnd();
  // Posted rather than called, so the first selection waits until the message loop runs and the
  // creation of the window is over. Nothing is posted when the list could not be filled.
  if (combo_ != nullptr && AddTvWallList()) PostMessageA(WM_TOWALL_INIT_SELECT);
}

// The wall view is a real child window laid over a skin control: it takes the control's rectangle,
// is then handed to that control, and adapts its region last, once it has its place. Without a
// host control no view is created, which is why EnableControls checks for a handle.
void CToWallWnd::CreateLayoutWnd() {
  if (host_ == nullptr) return;
  RECT r{};
  SkinCtrl_GetRect(host_, &r);
  layout_.Create(m_hWnd, "", 0x50000000, 0, r);
  SkinCtrl_HostWindow(host_, layout_.GetHWND());
  layout_.AdaptiveRegion();
}

// Returns false when there is no client or it holds no walls, and true when there is merely no
// combo box to fill. The box is emptied before the list is fetched, so a failed fetch leaves it
// empty rather than showing old walls.
bool CToWallWnd::AddTvWallList() {
  if (client_ == nullptr) {
    mirrel_write(5, "tvwall", "<%s [%d] - %s> <\xD4\xF6\xBC\xD3\xB5\xE7\xCA\xD3\xC7\xBD\xC1\xD0\xB1\xED\xCA\xA7\xB0\xDC"
                 "\xA3\xAC\xC3\xBB\xD3\xD0\xB5\xD7\xB2\xE3\xD2\xB5\xCE\xF1\xBD\xD3\xBF\xDA>", kFile, __LINE__,
                 "CToWallWnd::AddTvWallList");
    return false;
  }
  if (combo_ == nullptr) return true;
  SkinCombo_ResetContent(combo_);
  const global::tagTvwall* wall = client_->GetTvwallList();
  if (wall == nullptr) {
    mirrel_write(4, "tvwall", "<%s [%d] - %s> <\xBB\xF1\xC8\xA1\xB5\xE7\xCA\xD3\xC7\xBD\xC1\xD0\xB1\xED\xCA\xA7\xB0\xDC>",
                 kFile, __LINE__, "CToWallWnd::AddTvWallList");
    return false;
  }
  for (; wall != nullptr; wall = wall->next) {
    const int item = SkinCombo_AddItem(combo_, wall->name);
    // The wall's own index travels with the row, so later code need not assume that row and index
    // agree. A wall with index 2 gives 2 back from SkinCombo_GetItemData, whatever row it landed
    // on.
    SkinCombo_SetItemData(combo_, item, wall->index);
    mirrel_write(3, "tvwall", "<%s [%d] - %s> <add IDUIComboBox TvwallId %d>", kFile, __LINE__,
                 "CToWallWnd::AddTvWallList", wall->index);
  }
  return true;
}

// Handles the message posted by OnCreate. It selects the first row and passes that row's wall
// index on directly, just as a selection by the user would. The result is 0 when the client has
// walls, and -1 after a notice when there is no client or its list is empty.
LRESULT CToWallWnd::OnInitSelect() {
  if (combo_ != nullptr && SkinCombo_GetCount(combo_) > 0) {
    SkinCombo_SetCurSel(combo_, 0);
    TvWallSelectedChanged(static_cast<int>(SkinCombo_GetItemData(combo_, 0)));
  }
  if (client_ == nullptr) {
    InfoCtrlShow(m_hWnd, INFO_DIALOG_NOTICE, Polvenna_Text("LANTW_MSG_GET_TVWALL_FAILED").c_str());
    mirrel_write(5, "tvwall", "<%s [%d] - %s> <\xB4\xB4\xBD\xA8layout\xCA\xA7\xB0\xDC\xA3\xAC\xC3\xBB\xD3\xD0\xB5\xD7"
                 "\xB2\xE3\xD2\xB5\xCE\xF1\xBD\xD3\xBF\xDA>", kFile, __LINE__, "CToWallWnd::OnInitSelect");
    return -1;
  }
  if (client_->GetTvwallList() == nullptr) {
    InfoCtrlShow(m_hWnd, INFO_DIALOG_NOTICE, Polvenna_Text("LANTW_MSG_GET_TVWALL_FAILED").c_str());
    return -1;
  }
  return 0;
}

// The wall view is a window of its own and not a skin control, so it has to be switched separately
// from the five controls.
void CToWallWnd::EnableControls(bool enable) {
  for (CSkinCtrl* control : {close_, save_, cancel_, host_, combo_}) {
    if (control != nullptr) SkinCtrl_Enable(control, enable);
  }
  if (layout_.GetHWND() != 0) layout_.EnableWindow(enable ? TRUE : FALSE);
}

void CToWallWnd::OnButton(CSkinCtrl* control) {
  // A control that was not found is stored as null, so a null argument would otherwise compare
  // equal to it and trigger that button's action.
  if (control == nullptr) return;
  int code = 0;
  if (control == close_ || control == cancel_) code = OnCancel();
  else if (control == save_) code = OnSave();
  // A code of 0 keeps the dialog open. That covers a control that is none of the three buttons as
  // well as a handler that returns 0.
  if (code != 0) Close(code);
}
