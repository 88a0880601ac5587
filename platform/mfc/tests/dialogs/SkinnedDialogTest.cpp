/*
 * Drives a skinned modal dialog through each of its three buttons and checks the code that DoModal
 * returns. A click arrives as a message carrying the control's pointer, which the handler compares
 * with the pointers looked up at initialisation. The derived box presses a button on itself, so no
 * outside script is needed.
 */
#include <gtest/gtest.h>

#include "mfc/afxwin.h"
#include "solvind32/CSkinTestDriver.h"
#include "solvind32/Solvind32.h"

namespace {

// A dialog written the way the client's dialogs are: the form is attached
// in OnInitDialog, its controls looked up once, and the click notification
// recognised by comparing wParam with them.
class CSkinnedBox : public CDialog {
 public:
  CString text;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    CSkinForm* form = Skin_AttachForm("MessageBox", m_hWnd);
    if (form == nullptr) return FALSE;
    ok_ = SkinForm_FindControl(form, SKIN_FIND_CONTROL, "MsBtnOK", true);
    cancel_ = SkinForm_FindControl(form, SKIN_FIND_CONTROL, "MsBtnCancel", true);
    close_ = SkinForm_FindControl(form, SKIN_FIND_CONTROL, "MsCloseBtn", true);
    SetCtrlText(SkinForm_FindControl(form, SKIN_FIND_CONTROL, "MsCenterTextInfo", true), text);
    // Called last, so that the control pointers are already set when the click posted from OnReady
    // is handled.
    OnReady();
    return TRUE;
  }
  virtual void OnReady() {}
  LRESULT OnSkinClick(WPARAM wParam, LPARAM) {
    auto* ctrl = reinterpret_cast<CSkinCtrl*>(wParam);
    if (ctrl == ok_) EndDialog(1);
    // The close button shares the result of Cancel, 0; only OK gives 1.
    if (ctrl == cancel_ || ctrl == close_) EndDialog(0);
    return 0;
  }
  DECLARE_MESSAGE_MAP()

  CSkinCtrl* ok_ = nullptr;
  CSkinCtrl* cancel_ = nullptr;
  CSkinCtrl* close_ = nullptr;
};

BEGIN_MESSAGE_MAP(CSkinnedBox, CDialog)
  ON_MESSAGE(WM_SKIN_CLICKED, &CSkinnedBox::OnSkinClick)
END_MESSAGE_MAP()

class CAnsweredBox : public CSkinnedBox {
 public:
  const char* button = nullptr;

 protected:
  void OnReady() override { CSkinTestDriver(m_hWnd).PostClick(button); }
};

TEST(SkinnedDialogTest, ModalRunEndsWithTheCodeOfTheButtonClicked) {
  // The skin has to be open before a dialog is created, since OnInitDialog attaches its form from
  // it.
  ASSERT_NE(OpenSkinA("Skin\\MainUI\\Kavrel.dui", "Skin\\MainUI\\Default.skn", 0, 0, 0), nullptr);
  struct Case {
    const char* button;
    INT_PTR code;
  } cases[] = {{"MsBtnOK", 1}, {"MsBtnCancel", 0}, {"MsCloseBtn", 0}};
  for (const auto& c : cases) {
    CAnsweredBox box;
    box.text = "question";
    // Set before DoModal because OnReady reads it while the dialog is being initialised.
    box.button = c.button;
    EXPECT_EQ(box.DoModal(), c.code) << c.button;
  }
  FreeSkin();
}

}  // namespace
