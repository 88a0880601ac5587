// The small pop-ups, the toast, the message box and the message list,
// clicked as a user would.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DialogTestSupport.h"
#include "codepage/codepage.h"
#include "core/ClientConfigMgr.h"
#include "dialogs/ArrangeModeSelectWnd.h"
#include "dialogs/AutoNotifyWnd.h"
#include "dialogs/DialogMessages.h"
#include "dialogs/ExpndInfoWnd.h"
#include "dialogs/MsgListWnd.h"
#include "dialogs/MyMessageBox.h"
#include "dialogs/SnapModeSeleDlg.h"
#include "solvind32/Solvind32.h"

namespace fs = std::filesystem;

namespace {

// The controls hold GBK text while the literals here are UTF-8, so captions going in and texts
// expected back both pass through this.
std::string Gbk(const char* utf8) { return codepage::Utf8ToGbk(utf8); }

// The rectangle is in the form's client coordinates, so the result does not depend on where the
// pop-up stands on the screen.
int Top(CSkinTestDriver& d, const char* name) {
  RECT rc{};
  SkinCtrl_GetRect(d.Control(name), &rc);
  return rc.top;
}

// gtest builds a new fixture for every test, so owner_ starts without recorded messages. It is a
// member and outlives TearDown, whose pumping may still deliver messages to it.
class PopupsTest : public ::testing::Test {
 protected:
  void SetUp() override { OpenClientSkin(); }
  // Handles what the test left in the queue, so that it does not run inside the next test.
  void TearDown() override { PumpAfx(); }
  CRecordingWnd owner_;
};

TEST_F(PopupsTest, TheCurrentLayoutGoesToTheBottomBand) {
  CArrangeModeSelectWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(WS_EX_TOOLWINDOW, nullptr, "", WS_POPUP, RECT{0, 0, 80, 120}, nullptr, 0));
  CSkinTestDriver d(wnd.GetSafeHwnd());
  // Buttons are listed from the top band down, in bands of 40 px. The button of the current key
  // comes last and the other two keep their order: key 0 belongs to ButtonWnd1, so the order is 4,
  // 9, 1.
  const struct {
    int key;
    const char* order[3];
  } cases[] = {{0, {"ButtonWnd4", "ButtonWnd9", "ButtonWnd1"}},
               {1, {"ButtonWnd1", "ButtonWnd9", "ButtonWnd4"}},
               {2, {"ButtonWnd1", "ButtonWnd4", "ButtonWnd9"}}};
  for (const auto& c : cases) {
    wnd.SetCurMode(c.key);
    EXPECT_EQ(Top(d, c.order[0]), 0) << c.key;
    EXPECT_EQ(Top(d, c.order[1]), 40) << c.key;
    EXPECT_EQ(Top(d, c.order[2]), 80) << c.key;
  }
  // The loop ends on key 2, with ButtonWnd4 at 40. Key 1 first moves it to 80, so the unknown key
  // 7 has a known layout to leave alone.
  wnd.SetCurMode(1);
  wnd.SetCurMode(7);  // moves nothing
  EXPECT_EQ(Top(d, "ButtonWnd4"), 80);
  SaveArtifact(wnd.GetSafeHwnd(), "arrange_mode");
  wnd.DestroyWindow();
}

TEST_F(PopupsTest, AClickPostsTheLayoutToTheLastPageThatOpenedIt) {
  CArrangeModeSelectWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(WS_EX_TOOLWINDOW, nullptr, "", WS_POPUP, RECT{0, 0, 80, 120}, nullptr, 0));
  CSkinTestDriver d(wnd.GetSafeHwnd());
  d.Click("ButtonWnd4");  // no notify window yet: nothing to post to
  CRecordingWnd other;
  wnd.SetNotifyWnd(other.Wnd());
  // The second window replaces the first: `other` must end with no message at all.
  wnd.SetNotifyWnd(owner_.Wnd());
  const struct {
    const char* button;
    WPARAM key;
  } cases[] = {{"ButtonWnd1", 0}, {"ButtonWnd4", 1}, {"ButtonWnd9", 2}};
  for (const auto& c : cases) d.Click(c.button);
  // The clicks post their messages, so the recording window sees them once the queue is pumped.
  PumpAfx();
  // Asserted, because the loop below indexes msgs and would read past its end if messages were
  // missing.
  ASSERT_EQ(owner_.Count(WM_ARRANGE_MODE_SELECT), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(owner_.msgs[i].wParam, cases[i].key);
  EXPECT_EQ(other.Count(WM_ARRANGE_MODE_SELECT), 0);
  wnd.DestroyWindow();
}

TEST_F(PopupsTest, SnapshotModePostsAndHides) {
  CSnapModeSeleDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_SNAP_MODE_DLG, nullptr));
  dlg.SetNotifyWnd(owner_.Wnd());
  CSkinTestDriver d(dlg.GetSafeHwnd());
  for (const char* button : {"ButtonCapSingle", "ButtonCapContious"}) {
    RECT rc{};
    dlg.GetWindowRect(&rc);
    // This pop-up hides when the cursor is outside it. With the cursor in its middle, the hiding
    // checked below comes from the click and not from the cursor.
    SetCursorPos((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    dlg.ShowWindow(SW_SHOW);
    d.Click(button);
    EXPECT_FALSE(dlg.IsWindowVisible()) << button;
  }
  PumpAfx();
  ASSERT_EQ(owner_.Count(WM_SNAP_MODE_SELECT), 2);
  EXPECT_EQ(owner_.msgs[0].wParam, 0u);
  EXPECT_EQ(owner_.msgs[1].wParam, 1u);
  // Shown again for the picture, since the last click hid it.
  dlg.ShowWindow(SW_SHOW);
  SaveArtifact(dlg.GetSafeHwnd(), "snap_mode");
  dlg.DestroyWindow();
}

TEST_F(PopupsTest, PopUpsHideOnceTheCursorLeaves) {
  CArrangeModeSelectWnd layout;
  ASSERT_TRUE(layout.CreateEx(WS_EX_TOOLWINDOW, nullptr, "", WS_POPUP, RECT{100, 100, 180, 220}, nullptr, 0));
  CSnapModeSeleDlg snap;
  ASSERT_TRUE(snap.Create(IDD_SNAP_MODE_DLG, nullptr));
  snap.MoveWindow(300, 100, 90, 64);
  for (CWnd* popup : {static_cast<CWnd*>(&layout), static_cast<CWnd*>(&snap)}) {
    RECT rc{};
    popup->GetWindowRect(&rc);
    SetCursorPos(rc.left + 5, rc.top + 5);
    popup->ShowWindow(SW_SHOW);
    // While the cursor stays inside, the pop-up stays.
    const DWORD start = GetTickCount();
    // The condition turns true after 250 ms, so this keeps timers and messages running for that
    // long instead of waiting for an event.
    PumpAfxUntil([&] { return GetTickCount() - start > 250; });
    EXPECT_TRUE(popup->IsWindowVisible());
    // 50 px past the lower right corner: the layout pop-up ends at (180, 220), so the cursor goes
    // to (230, 270), which is also left of the other pop-up at x = 300.
    SetCursorPos(rc.right + 50, rc.bottom + 50);
    // Moving the cursor hides nothing by itself; the pop-up notices it while messages are pumped,
    // hence the wait.
    EXPECT_TRUE(PumpAfxUntil([&] { return !popup->IsWindowVisible(); }, 3000));
  }
  layout.DestroyWindow();
  snap.DestroyWindow();
}

TEST_F(PopupsTest, ExpandPostsTheStateAfterTheClick) {
  // The configuration is one shared instance. It is dropped before and after, so settings do not
  // leak in from earlier tests or out to later ones.
  CClientConfigMgr::ReleaseInstance();
  for (int force : {0, 1}) {
    MINIUI_CONFIG_INFO miniUI;
    miniUI.forceMultiMini = force;
    // Stored before the window is created, because the check box must show the setting from the
    // start.
    CClientConfigMgr::GetInstance()->SetMiniUIConfig(miniUI);
    CExpndInfoWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(WS_EX_TOOLWINDOW, nullptr, "", WS_POPUP, RECT{0, 0, 120, 32}, nullptr, 0));
    CSkinTestDriver d(wnd.GetSafeHwnd());
    EXPECT_EQ(d.Checked("CheckBoxExpend"), force == 1);
    wnd.SetNotifyWnd(owner_.Wnd());
    // owner_ lives through both passes. Without this the second pass would count 4 messages and
    // read those of the first at indexes 0 and 1.
    owner_.msgs.clear();
    d.Click("CheckBoxExpend");
    d.Click("CheckBoxExpend");
    PumpAfx();
    ASSERT_EQ(owner_.Count(WM_EXPAND_INFO), 2);
    // The posted value is the opposite of the check mark: with force 1 the box starts checked, the
    // first click clears it and posts 1, the second checks it again and posts 0.
    EXPECT_EQ(owner_.msgs[0].wParam, force == 1 ? 1u : 0u);
    EXPECT_EQ(owner_.msgs[1].wParam, force == 1 ? 0u : 1u);
    if (force == 1) SaveArtifact(wnd.GetSafeHwnd(), "expand_info");
    wnd.DestroyWindow();
  }
  CClientConfigMgr::ReleaseInstance();
}

class ToastTest : public PopupsTest {
 protected:
  // The base comes first because the skin has to be open before the toast's form is created.
  void SetUp() override {
    PopupsTest::SetUp();
    ASSERT_TRUE(toast_.Create(IDD_AUTO_NOTIFY_DLG, nullptr));
    // The toast's place is measured from the bottom and right edges of this area, not from those
    // of the full screen.
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work_, 0);
  }
  void TearDown() override {
    toast_.DestroyWindow();
    PopupsTest::TearDown();
  }
  std::string Title() const { return CSkinTestDriver(toast_.GetSafeHwnd()).Text("stTitleText"); }
  // True once the toast's lower edge is inside the work area, false when the default limit of 10 s
  // passes first.
  bool WaitSlidUp() {
    RECT rc{};
    return PumpAfxUntil([&] {
      toast_.GetWindowRect(&rc);
      return rc.bottom <= work_.bottom;
    });
  }
  CAutoNotifyWnd toast_;
  RECT work_{};
};

TEST_F(ToastTest, TitlesFollowTheFileKind) {
  // The order of the rows matters, as they share one toast: x.txt shows the picture title because
  // a .jpg precedes it. The extension is matched without regard to case, as A.JPG shows.
  const struct {
    const char* path;
    const char* title;
  } cases[] = {
      {"/data/pic/A.JPG", "抓图成功"}, {"/data/pic/b.bmp", "抓图成功"}, {"/data/clip/c.mp4", "剪辑完成"},
      {"/data/clip/d.avi", "剪辑完成"},  // any other kind keeps the previous title
      {"/data/pic/e.jpg", "抓图成功"},  {"/data/x.txt", "抓图成功"},
  };
  for (const auto& c : cases) {
    toast_.ShowFileNotify(Gbk("大门"), c.path);
    EXPECT_EQ(Title(), Gbk(c.title)) << c.path;
    EXPECT_EQ(CSkinTestDriver(toast_.GetSafeHwnd()).Text("BtnCasePath"), c.path);
    EXPECT_EQ(CSkinTestDriver(toast_.GetSafeHwnd()).Text("StaticCamName"), Gbk("大门"));
  }
  toast_.ShowTextNotify("");  // nothing
  // The empty notice changed nothing, so the title is still the one the x.txt row ended with.
  EXPECT_EQ(Title(), Gbk("抓图成功"));
  toast_.ShowTextNotify(Gbk("对讲失败"));
  EXPECT_EQ(Title(), Gbk("温馨提示~"));
  // A text notice has no camera, so the name left by the last file notice must be gone.
  EXPECT_EQ(CSkinTestDriver(toast_.GetSafeHwnd()).Text("StaticCamName"), "");
}

TEST_F(ToastTest, SlidesUpFromBelowTheWorkAreaAndStays) {
  toast_.ShowFileNotify("cam", "/data/pic/a.jpg");
  RECT rc{}, client{};
  toast_.GetWindowRect(&rc);
  toast_.GetClientRect(&client);
  // Right after the call the toast lies just below the work area; it moves up only while messages
  // are pumped.
  EXPECT_EQ(rc.top, work_.bottom);
  EXPECT_EQ(rc.left, work_.right - client.right - 3);
  // A second notice while sliding starts again from below.
  PumpAfxUntil([&] {
    toast_.GetWindowRect(&rc);
    return rc.top < work_.bottom;
  });
  // The loop above waited for the toast to start moving, so a top edge back at the work area's
  // bottom shows that this call restarted the slide.
  toast_.ShowTextNotify("again");
  toast_.GetWindowRect(&rc);
  EXPECT_EQ(rc.top, work_.bottom);
  ASSERT_TRUE(WaitSlidUp());
  const int height = rc.bottom - rc.top;
  toast_.GetWindowRect(&rc);
  // The slide covers the height in whole tens: a height of 130 ends 130 px up. A height of 127
  // would end 120 px up with 7 px still hidden, which WaitSlidUp would not accept.
  EXPECT_EQ(rc.top, work_.bottom - height / 10 * 10);
  // It stays until closed.
  const DWORD start = GetTickCount();
  PumpAfxUntil([&] { return GetTickCount() - start > 100; });
  RECT later{};
  toast_.GetWindowRect(&later);
  EXPECT_EQ(later.top, rc.top);
  EXPECT_TRUE(toast_.IsWindowVisible());
  SaveArtifact(toast_.GetSafeHwnd(), "toast");
  CSkinTestDriver(toast_.GetSafeHwnd()).Click("BtnClose");
  EXPECT_FALSE(toast_.IsWindowVisible());
}

TEST_F(ToastTest, ThePathButtonOpensOnlyAFolderThatExists) {
  // The desktop's opener stands in as a script that writes down its arguments.
  const fs::path bin = TestRoot() / "opener";
  fs::create_directories(bin);
  const fs::path args = TestRoot() / "opener-args";
  // The script appends its arguments one to a line, so a path split at a blank would show up as
  // two lines.
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> " << args.string() << "; done\n";
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  // Copied before setenv, which may invalidate the pointer getenv returned. PATH has to be set, as
  // a string cannot be built from null.
  const std::string path = std::getenv("PATH");
  // The script's folder goes in front, so a search for xdg-open finds it before an installed one.
  setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
  // The blank in the name is deliberate: a path passed without quoting would arrive in pieces.
  const fs::path shots = TestRoot() / "shots dir";
  fs::create_directories(shots);
  // An empty `opened` means that no folder may be opened. The part before the file name must be an
  // existing folder, and a backslash separates as well as a slash, so "\b.jpg" after the folder
  // still opens it.
  const struct {
    std::string caption;
    std::string opened;
  } cases[] = {
      {(shots / "a.jpg").string(), shots.string()},
      {shots.string() + "\\b.jpg", shots.string()},
      {"/no/such/folder/c.jpg", ""},
      {"C:\\Pictures\\d.jpg", ""},
      {"notice without a folder", ""},
      {"$(touch /tmp/x)/e.jpg", ""},
  };
  for (const auto& c : cases) {
    // The script appends, so the file of the row before has to go; its return then proves that
    // this click ran the script.
    fs::remove(args);
    toast_.ShowFileNotify("cam", c.caption);
    CSkinTestDriver(toast_.GetSafeHwnd()).Click("BtnCasePath");
    EXPECT_EQ(AutoNotify_FolderToOpen(c.caption), c.opened) << c.caption;
    if (!c.opened.empty()) {
      // echo adds a newline, so a path of n characters makes n + 1 bytes. Waiting for more than n
      // avoids reading a half-written line.
      EXPECT_TRUE(PumpAfxUntil([&] { return fs::exists(args) && fs::file_size(args) > c.opened.size(); }));
      std::ifstream in(args);
      std::string line;
      std::getline(in, line);
      EXPECT_EQ(line, c.opened) << c.caption;
    }
  }
  setenv("PATH", path.c_str(), 1);
}

TEST_F(PopupsTest, MessageBoxModes) {
  // Mode 1 asks a question and has a Cancel button; modes 0 and 2 have none. OK gives 1, Cancel
  // and the close button give 0.
  const struct {
    int mode;
    const char* button;
    int result;
    bool cancelShown;
  } cases[] = {{1, "MsBtnOK", 1, true}, {1, "MsBtnCancel", 0, true}, {1, "MsCloseBtn", 0, true},
               {0, "MsBtnOK", 1, false}, {0, "MsCloseBtn", 0, false}, {2, "MsBtnOK", 1, false}};
  for (const auto& c : cases) {
    bool cancelShown = false;
    int okLeft = -1, okWidth = 0, clientWidth = 0;
    // Show returns only after the box is answered, so the step is queued first and runs inside the
    // box's modal loop. Its references stay valid because Show ends before the locals do.
    Script({[&] {
      HWND box = FindFormWithControl("MsCenterTextInfo");
      CSkinTestDriver d(box);
      cancelShown = d.Visible("MsBtnCancel");
      RECT ok{}, client{};
      SkinCtrl_GetRect(d.Control("MsBtnOK"), &ok);
      GetClientRect(box, &client);
      okLeft = ok.left;
      okWidth = ok.right - ok.left;
      clientWidth = client.right;
      SaveArtifact(box, c.mode == 1 ? "message_box_question" : "message_box_notice");
      // Posted and placed last: the measurements and the picture are taken while the box is still
      // open.
      d.PostClick(c.button);
    }});
    EXPECT_EQ(CMyMessageBox::Show(Gbk("确定要退出吗?"), c.mode, nullptr), c.result) << c.mode << c.button;
    EXPECT_EQ(cancelShown, c.cancelShown) << c.mode;
    if (!c.cancelShown) {
      // Without Cancel the OK button is centred: a client width of 300 and a button of 80 give a
      // left edge of 110.
      EXPECT_EQ(okLeft, (clientWidth - okWidth) / 2);
    }
  }
}

TEST_F(PopupsTest, MessageListKeepsTheNewest101) {
  CMsgListWnd list;
  ASSERT_TRUE(list.CreateMsgList(nullptr));
  list.AddMessage("");  // nothing
  CSkinTestDriver d(list.GetSafeHwnd());
  CSkinCtrl* view = d.Control("MsgListView");
  EXPECT_EQ(SkinList_GetItemCount(view), 0);
  // New rows go in at the top and the oldest falls out: after 102 messages row 0 holds message
  // 102, row 100 holds message 2, and message 1 is gone.
  for (int i = 1; i <= 102; ++i) list.AddMessage("message " + std::to_string(i));
  EXPECT_EQ(SkinList_GetItemCount(view), 101);
  auto rowText = [&](int row) {
    return SkinCtrl_GetText(SkinCell_GetControl(SkinList_GetCell(view, row, 0), "MsgListItemName"));
  };
  EXPECT_NE(rowText(0).find("   message 102"), std::string::npos);
  EXPECT_NE(rowText(100).find("   message 2"), std::string::npos);
  // The date is just a sample for its length: 19 characters of time, 3 blanks and 11 of message
  // make 33.
  EXPECT_EQ(rowText(0).size(), std::string("2026-01-01 00:00:00   message 102").size());
  const std::string longText(300, 'w');
  list.AddMessage(longText);
  // A row is 8 px per character plus 20: the 300 letters with their 22 characters of time and
  // blanks give 322 * 8 + 20 = 2596.
  EXPECT_EQ(SkinRow_GetWidth(SkinList_GetRow(view, 0)), 8 * static_cast<int>(rowText(0).size()) + 20);
  // Message 102, now pushed down to row 1, would need only 33 * 8 + 20 = 284 and stays at 400.
  EXPECT_EQ(SkinRow_GetWidth(SkinList_GetRow(view, 1)), 400);
  list.ShowWindow(SW_SHOW);
  SaveArtifact(list.GetSafeHwnd(), "message_list");
  d.Click("MsgListExit");
  EXPECT_EQ(SkinList_GetItemCount(view), 0);
  EXPECT_FALSE(list.IsWindowVisible());
  list.DestroyWindow();
}

}  // namespace
