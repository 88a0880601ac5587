#include <gtest/gtest.h>

#include <vector>

#include "grisholt/CWndBase.h"
#include "solvind32/CSkinTestDriver.h"
#include "solvind32/Solvind32.h"

namespace {

constexpr UINT WM_TEST_CLOSE = WM_USER + 40;

// A skinned window in the way the wall dialogs are written: the form is
// built in WM_CREATE and the notifications arrive in HandleMessage.
class CTestWnd : public CWndBase {
 public:
  std::vector<std::pair<UINT, LPARAM>> seen;
  CSkinForm* form = nullptr;
  bool* finalFlag = nullptr;

  LPCSTR GetWindowClassName() const override { return "CTestWnd"; }
  UINT GetClassStyle() const override { return CS_DBLCLKS; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_CREATE:
        form = Skin_CreateForm(Skin_GetCurrent(), "Sample", m_hWnd);
        break;
      case 0xB01:
      case 0x404:
        seen.emplace_back(message, lParam);
        if (message == 0x404 && reinterpret_cast<CSkinCtrl*>(wParam) == Find("BtnOK")) Close(IDOK);
        if (message == 0x404 && reinterpret_cast<CSkinCtrl*>(wParam) == Find("BtnCancel")) Close(IDCANCEL);
        return 0;
      case WM_TEST_CLOSE:
        Close(static_cast<int>(wParam));
        return 0;
      default:
        break;
    }
    return CWndBase::HandleMessage(message, wParam, lParam);
  }
  void OnFinalMessage(HWND) override {
    if (finalFlag) *finalFlag = true;
  }
  CSkinCtrl* Find(const char* name) { return SkinForm_FindControl(form, SKIN_FIND_CONTROL, name, true); }
};

class CWndBaseTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(OpenSkinA("skin\\mainui\\Kavrel.dui", "skin\\mainui\\Default.skn", 0, 0, 0), nullptr); }
  void TearDown() override {
    CSkinTestDriver::Pump();
    FreeSkin();
  }
};

TEST_F(CWndBaseTest, CreateRoutesMessagesAndTheComboIndexArrives) {
  CTestWnd wnd;
  EXPECT_EQ(wnd.GetHWND(), 0u);
  bool final = false;
  wnd.finalFlag = &final;
  RECT r{50, 50, 530, 450};
  ASSERT_NE(wnd.Create(0, "test", WS_POPUP | WS_VISIBLE, 0, r), 0u);
  ASSERT_NE(wnd.form, nullptr);
  char cls[64] = {};
  GetClassNameA(wnd.GetHWND(), cls, sizeof cls);
  EXPECT_STREQ(cls, "CTestWnd");
  CSkinTestDriver driver(wnd.GetHWND());
  ASSERT_TRUE(driver.Select("ComboStream", 2));
  ASSERT_EQ(wnd.seen.size(), 2u);  // the click on the box, then the selection
  EXPECT_EQ(wnd.seen[1].first, 0xB01u);
  EXPECT_EQ(LOWORD(static_cast<uintptr_t>(wnd.seen[1].second)), 2);
  wnd.DestroyWindow();
  EXPECT_TRUE(final);
  EXPECT_EQ(wnd.GetHWND(), 0u);
}

TEST_F(CWndBaseTest, ShowModalEndsWithTheCodeGivenToClose) {
  struct Case {
    const char* button;
    int code;
  } cases[] = {{"BtnOK", IDOK}, {"BtnCancel", IDCANCEL}};
  for (const auto& c : cases) {
    CTestWnd wnd;
    RECT r{0, 0, 480, 400};
    ASSERT_NE(wnd.Create(0, "modal", WS_POPUP, 0, r), 0u);
    wnd.CenterWindow();
    CSkinTestDriver driver(wnd.GetHWND());
    ASSERT_TRUE(driver.PostClick(c.button));  // handled inside the modal run
    EXPECT_EQ(wnd.ShowModal(), c.code);
    // Close ends the window too, once its queued WM_CLOSE is handled.
    CSkinTestDriver::Pump();
    EXPECT_EQ(wnd.GetHWND(), 0u);
  }
  CTestWnd wnd;
  RECT r{0, 0, 100, 100};
  ASSERT_NE(wnd.Create(0, "", WS_POPUP, 0, r), 0u);
  wnd.PostMessageA(WM_TEST_CLOSE, 42);
  EXPECT_EQ(wnd.ShowModal(), 42);
}

TEST_F(CWndBaseTest, ModalOwnerIsDisabledDuringTheRun) {
  CTestWnd owner;
  RECT r{0, 0, 480, 400};
  ASSERT_NE(owner.Create(0, "owner", WS_POPUP | WS_VISIBLE, 0, r), 0u);
  // A heap window that deletes itself at its end, as the wall dialogs do.
  struct CSelfDeleting : CTestWnd {
    void OnFinalMessage(HWND) override { delete this; }
  };
  auto* dlg = new CSelfDeleting;
  ASSERT_NE(dlg->Create(owner.GetHWND(), "dlg", WS_POPUP, 0, r), 0u);
  bool ownerWasEnabled = true;
  struct Probe {
    HWND owner;
    bool* flag;
  };
  static Probe probe;
  probe = {owner.GetHWND(), &ownerWasEnabled};
  SetTimer(dlg->GetHWND(), 1, 0, [](HWND hwnd, UINT, UINT_PTR, DWORD) {
    *probe.flag = IsWindowEnabled(probe.owner) != 0;
    KillTimer(hwnd, 1);
    PostMessageA(hwnd, WM_TEST_CLOSE, 7, 0);
  });
  EXPECT_EQ(dlg->ShowModal(), 7);
  EXPECT_FALSE(ownerWasEnabled);
  EXPECT_TRUE(IsWindowEnabled(owner.GetHWND()));
}

TEST_F(CWndBaseTest, ARunEndedByDestructionLeavesNothingForALaterClose) {
  // The first run ends because its window is destroyed; its object lives on.
  static CTestWnd first;
  RECT r{0, 0, 100, 100};
  ASSERT_NE(first.Create(0, "", WS_POPUP, 0, r), 0u);
  SetTimer(first.GetHWND(), 1, 0, [](HWND hwnd, UINT, UINT_PTR, DWORD) { DestroyWindow(hwnd); });
  EXPECT_EQ(first.ShowModal(), -1);
  // A second run from the same place takes the same stack. A Close of the
  // first object during it must not reach into that stack: the second run,
  // also ended by destruction, still gives -1.
  CTestWnd second;
  ASSERT_NE(second.Create(0, "", WS_POPUP, 0, r), 0u);
  SetTimer(second.GetHWND(), 1, 0, [](HWND hwnd, UINT, UINT_PTR, DWORD) {
    first.Close(9);
    DestroyWindow(hwnd);
  });
  EXPECT_EQ(second.ShowModal(), -1);
}

}  // namespace
