/*
 * Tests dialogs and the application object against real windows and the real message queue. The
 * helper dialogs post themselves a message or key from OnInitDialog, which the modal loop then
 * handles, so DoModal returns without outside input. Other tests call AfxPreTranslateMessage with
 * a message built by hand, or send messages directly to check the routing. The application tests
 * run AfxWinMain and Run to their end and compare exit codes.
 */
#include <gtest/gtest.h>

#include "mfc/afxwin.h"
#include "winapi/Input.h"

namespace {

constexpr UINT WM_TEST_END = WM_USER + 5;
constexpr UINT WM_TEST_PING = WM_USER + 6;

// A dialog whose user message ends the modal run with the code in wParam.
class CEndingDialog : public CDialog {
 public:
  int pings = 0;
  bool initialised = false;
  UINT keyToPost = 0;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    initialised = true;
    // Posted rather than sent, so the key waits in the queue until the modal loop fetches it.
    if (keyToPost != 0) PostMessage(WM_KEYDOWN, keyToPost, 0);
    return TRUE;
  }
  LRESULT OnTestEnd(WPARAM wParam, LPARAM) {
    EndDialog(static_cast<int>(wParam));
    return 0;
  }
  LRESULT OnPing(WPARAM, LPARAM lParam) {
    ++pings;
    // An answer computed from lParam shows that both the argument and the result pass through the
    // map: 4 gives 5.
    return lParam + 1;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEndingDialog, CDialog)
  ON_MESSAGE(WM_TEST_END, &CEndingDialog::OnTestEnd)
  ON_MESSAGE(WM_TEST_PING, &CEndingDialog::OnPing)
END_MESSAGE_MAP()

// A derived class whose own table is searched before its base's.
class CChildDialog : public CEndingDialog {
 public:
  int ownPings = 0;

 protected:
  LRESULT OnPing(WPARAM, LPARAM) {
    ++ownPings;
    // The base handler would answer 1 for an lParam of 0, so 100 can only come from this one.
    return 100;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CChildDialog, CEndingDialog)
  ON_MESSAGE(WM_TEST_PING, &CChildDialog::OnPing)
END_MESSAGE_MAP()

TEST(CDialogTest, ModalRunEndsWithItsCode) {
  CEndingDialog dlg;
  // Posted before the run: it is handled inside the modal loop.
  struct Poster : CEndingDialog {
    BOOL OnInitDialog() override {
      // The 42 travels in wParam to OnTestEnd, on to EndDialog, and out as the result of DoModal.
      PostMessage(WM_TEST_END, 42, 0);
      return TRUE;
    }
  } poster;
  EXPECT_EQ(poster.DoModal(), 42);
  // The handle must be cleared once the run has destroyed the window.
  EXPECT_EQ(poster.m_hWnd, 0u);
}

TEST(CDialogTest, EnterAndEscEndTheRun) {
  // Enter has to act as OK and Esc as Cancel, each with a fresh dialog.
  struct Case {
    UINT key;
    INT_PTR code;
  } cases[] = {{VK_RETURN, IDOK}, {VK_ESCAPE, IDCANCEL}};
  for (const auto& c : cases) {
    CEndingDialog dlg;
    dlg.keyToPost = c.key;
    EXPECT_EQ(dlg.DoModal(), c.code);
    EXPECT_TRUE(dlg.initialised);
  }
}

TEST(CDialogTest, ModelessIsCreatedHiddenAndHidesOnOk) {
  CEndingDialog dlg;
  ASSERT_TRUE(dlg.Create(104, nullptr));
  EXPECT_TRUE(dlg.initialised);
  // A modeless dialog stays hidden after Create until it is shown explicitly.
  EXPECT_FALSE(dlg.IsWindowVisible());
  dlg.ShowWindow(SW_SHOW);
  EXPECT_TRUE(dlg.IsWindowVisible());
  EXPECT_EQ(dlg.SendMessage(WM_TEST_PING, 0, 4), 5);
  EXPECT_EQ(dlg.pings, 1);
  // The message is filled in by hand and handed straight to the translation step, so no message
  // loop is needed.
  MSG msg{dlg.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_TRUE(AfxPreTranslateMessage(&msg));
  EXPECT_FALSE(dlg.IsWindowVisible());
  // OK on a modeless dialog only hides it, and the window must still exist.
  EXPECT_TRUE(dlg.IsWindow());
}

TEST(CDialogTest, EnterAndEscOfAPopupItOwnsAreThePopupsOwn) {
  CEndingDialog dlg;
  ASSERT_TRUE(dlg.Create(104, nullptr));
  dlg.ShowWindow(SW_SHOW);
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "OwnedPopupOfATestDialog";
  RegisterClassA(&wc);
  HWND popup = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, dlg.m_hWnd, 0, 0, nullptr);
  // The test depends on this: the parent walk goes from the pop-up to the dialog, so the dialog
  // does get to see the keys.
  ASSERT_EQ(::GetParent(popup), dlg.m_hWnd) << "an owned pop-up reads its owner as parent";
  for (WPARAM key : {WPARAM(VK_RETURN), WPARAM(VK_ESCAPE)}) {
    MSG msg{popup, WM_KEYDOWN, key, 0, 0, {}};
    // The dialog must refuse keys aimed at a window that is not inside it, even though the walk
    // offers them.
    EXPECT_FALSE(AfxPreTranslateMessage(&msg)) << key;
  }
  EXPECT_TRUE(dlg.IsWindowVisible()) << "the dialog did not end";
  DestroyWindow(popup);
  dlg.DestroyWindow();
}

// A modal dialog opened by a child window: what the top-level window and
// its child take while the dialog runs, looked at from inside the run.
constexpr UINT WM_TEST_LOOK = WM_USER + 7;
class CLookingDialog : public CDialog {
 public:
  CLookingDialog(CWnd* parent, HWND top, HWND child) : CDialog(0, parent), top_(top), child_(child) {}
  // Starts as true, so the test fails if the look never happens.
  bool topEnabled = true;
  HWND clickTarget = 0;

 protected:
  BOOL OnInitDialog() override {
    // Posting delays the look until the modal loop is running; at this point the dialog is still
    // being set up.
    PostMessage(WM_TEST_LOOK);
    return TRUE;
  }
  LRESULT OnLook(WPARAM, LPARAM) {
    // Read during the run, because the window is expected to be enabled again once DoModal
    // returns.
    topEnabled = ::IsWindowEnabled(top_) != 0;
    RECT r{};
    ::GetWindowRect(child_, &r);
    // The point lies 5 pixels inside the child's corner. With the pop-up at 400,300 and the child
    // at 10,10 within it, that is 415,315 on the screen.
    clickTarget = InjectMouseInput(WM_LBUTTONDOWN, r.left + 5, r.top + 5);
    InjectMouseInput(WM_LBUTTONUP, r.left + 5, r.top + 5);
    EndDialog(IDOK);
    return 0;
  }
  DECLARE_MESSAGE_MAP()

 private:
  HWND top_, child_;
};

BEGIN_MESSAGE_MAP(CLookingDialog, CDialog)
  ON_MESSAGE(WM_TEST_LOOK, &CLookingDialog::OnLook)
END_MESSAGE_MAP()

TEST(CDialogTest, AModalDialogOfAChildWindowHoldsItsTopLevelWindowAndEveryWindowInIt) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "TopAndChildOfAModalTest";
  RegisterClassA(&wc);
  HWND top = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 400, 300, 200, 150, 0, 0, 0, nullptr);
  HWND child = CreateWindowExA(0, wc.lpszClassName, "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 80, top, 0, 0, nullptr);
  ASSERT_NE(child, 0u);
  // The child was made by a plain Win32 call, so FromHandle supplies a temporary wrapper to act as
  // the parent.
  CLookingDialog dlg(CWnd::FromHandle(child), top, child);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(dlg.topEnabled);
  // A result of 0 means no window took the click. The child is blocked through its disabled
  // top-level window.
  EXPECT_EQ(dlg.clickTarget, 0u) << "a click in the child window went through";
  // The end of the run must give input back to the top-level window.
  EXPECT_TRUE(::IsWindowEnabled(top));
  EXPECT_TRUE(::IsWindowEnabled(child));
  DestroyWindow(top);
}

TEST(CDialogTest, DerivedMapIsSearchedFirst) {
  CChildDialog dlg;
  ASSERT_TRUE(dlg.Create(0));
  EXPECT_EQ(dlg.SendMessage(WM_TEST_PING), 100);
  EXPECT_EQ(dlg.ownPings, 1);
  // The base counter stays at 0, as the search stops at the derived entry.
  EXPECT_EQ(dlg.pings, 0);
  // Messages only the base maps handle still reach it.
  dlg.PostMessage(WM_TEST_END, 3);
  // TRUE shows that a message other than WM_QUIT was fetched and passed on.
  EXPECT_TRUE(AfxPumpMessage());
}

class CTestApp : public CWinAppEx {
 public:
  bool ran = false;
  BOOL InitInstance() override {
    SetRegistryKey("Kavrel");
    CEndingDialog dlg;
    // The posted Enter ends the dialog with IDOK, which sets ran.
    dlg.keyToPost = VK_RETURN;
    ran = dlg.DoModal() == IDOK;
    return FALSE;  // a dialog program ends after its dialog
  }
};

TEST(CWinAppExTest, InitInstanceRunsAndFalseEndsTheProgram) {
  CTestApp app;
  EXPECT_EQ(AfxGetApp(), &app);
  // InitInstance returns false, so Run is skipped and the 0 comes from ExitInstance.
  EXPECT_EQ(AfxWinMain("--x"), 0);
  EXPECT_TRUE(app.ran);
  EXPECT_EQ(app.GetRegistryKey(), "Kavrel");
  EXPECT_EQ(app.m_lpCmdLine, "--x");
}

TEST(CWinAppExTest, RunEndsOnQuitWithItsCode) {
  CWinAppEx app;
  // The quit is requested before the loop starts, so the first GetMessageA already returns 0 and
  // Run ends with 9.
  PostQuitMessage(9);
  EXPECT_EQ(app.Run(), 9);
}

}  // namespace
