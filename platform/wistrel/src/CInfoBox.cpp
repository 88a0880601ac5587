/*
 * Shows the skinned message box and turns the way it was closed into a result code. Run creates
 * the window, whose WM_CREATE makes Build fill the form from the shared skin, then waits in
 * ShowModal until HandleMessage calls Close.
 */
#include "wistrel/CInfoBox.h"

#include "solvind32/Solvind32.h"
#include "winapi/Canvas.h"

CSkin* WidgetSkin() {
  // Initialised once, so a null result from a failed open is kept too and never retried.
  static CSkin* skin = Skin_OpenPackageA("skin\\Public\\Widgets\\Widgets.dui", "skin\\Public\\Widgets\\Widgets.skn");
  return skin;
}

namespace {

const char* IconOf(InfoBoxKind kind) {
  switch (kind) {
    case InfoBoxKind::Question: return "IconQuestion";
    case InfoBoxKind::Warning: return "IconWarning";
    default: return "IconInfo";
  }
}

}  // namespace

int CInfoBox::Run(HWND owner, InfoBoxKind kind, const std::string& gbkText) {
  // The box lives on this stack; its window ends before the run returns.
  CInfoBox box(kind, gbkText);
  RECT r{0, 0, 380, 190};
  // form_ is set by Build during Create, so it can be tested here already.
  if (box.Create(owner, "", WS_POPUP, WS_EX_TOPMOST, r) == 0 || box.form_ == nullptr) {
    box.DestroyWindow();
    return -1;
  }
  box.CenterWindow();
  int code = box.ShowModal();
  box.DestroyWindow();
  // Any code but 1 becomes 0, which keeps -1 for a box that was not made.
  return code == 1 ? 1 : 0;
}

CSkinCtrl* CInfoBox::Find(const char* name) const {
  return SkinForm_FindControl(form_, SKIN_FIND_CONTROL, name, true);
}

void CInfoBox::Build() {
  form_ = Skin_CreateForm(WidgetSkin(), "InfoBox", m_hWnd);
  if (form_ == nullptr) return;
  SetCtrlText(Find("InfoText"), text_.c_str());
  SkinCtrl_SetImage(Find("InfoIcon"), IconOf(kind_));
  bool question = kind_ == InfoBoxKind::Question;
  SkinCtrl_Show(Find("BtnOK"), !question);
  SkinCtrl_Show(Find("BtnYes"), question);
  SkinCtrl_Show(Find("BtnNo"), question);
}

LRESULT CInfoBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      Build();
      return 0;
    case WM_SKIN_CLICKED: {
      auto* ctrl = reinterpret_cast<CSkinCtrl*>(wParam);
      if (ctrl == Find("BtnOK") || ctrl == Find("BtnYes")) Close(1);
      if (ctrl == Find("BtnNo") || ctrl == Find("BtnClose")) Close(0);
      return 0;
    }
    case WM_KEYDOWN:
      // Return counts as yes on a question too; Escape gives 0 even on a notice.
      if (wParam == VK_RETURN) Close(1);
      if (wParam == VK_ESCAPE) Close(0);
      return 0;
    default:
      return CWndBase::HandleMessage(message, wParam, lParam);
  }
}
