// The settings dialog driven as a user would: page buttons, typed keys,
// drop lists, OK, Cancel and Close, against the real configuration files and
// the real play worker.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DialogTestSupport.h"
#include "codepage/codepage.h"
#include "core/ClientConfigMgr.h"
#include "dialogs/ConfigDlg.h"
#include "dialogs/DialogMessages.h"
#include "solvind32/Solvind32.h"

namespace fs = std::filesystem;

namespace {

// The controls hold GBK text while this source is UTF-8, so expected texts go through here before
// they are compared.
std::string Gbk(const char* utf8) { return codepage::Utf8ToGbk(utf8); }

class ConfigDlgTest : public ::testing::Test {
 protected:
  // The order matters: the skin is opened before the dialog is created from it, and the
  // configuration is loaded before ShowConfig fills the pages. The application's main window is
  // the recording window, so tests can count the messages the dialog sends there.
  void SetUp() override {
    OpenClientSkin();
    SharedWorker();
    folder_ = TestRoot() / ("config" + std::to_string(++count_));
    fs::create_directories(folder_ / "Vellicor");
    // The manager is a singleton. Releasing it makes the next GetInstance start afresh, so values
    // stored by an earlier test cannot leak into this one.
    CClientConfigMgr::ReleaseInstance();
    CClientConfigMgr::GetInstance()->LoadConfig(Folder());
    app_.m_pMainWnd = &mainWnd_;
    mainWnd_.Attach(main_.Wnd());
    ASSERT_TRUE(dlg_.Create(IDD_CONFIG_DLG, nullptr));
    dlg_.SetConfigFolder(Folder());
    dlg_.ShowConfig();
    PumpAfx();
  }
  void TearDown() override {
    dlg_.DestroyWindow();
    // main_ owns the window handle and destroys it in its own destructor, so mainWnd_ has to let
    // go of it first.
    mainWnd_.Detach();
    PumpAfx();
    CClientConfigMgr::ReleaseInstance();
  }
  std::string Folder() const { return folder_.string() + "/"; }
  CSkinTestDriver Driver() const { return CSkinTestDriver(dlg_.GetSafeHwnd()); }
  // Replaces an edit's text by typing, as a user selecting it all would.
  void Retype(const char* edit, const std::string& text) {
    CSkinTestDriver d = Driver();
    d.PostClick(edit);
    d.PostKey(VK_END);
    // One backspace goes out for each byte of the present text, starting from its end. A
    // double-byte character counts as two, so the number is never too small.
    for (size_t i = Driver().Text(edit).size(); i > 0; --i) PostMessageA(dlg_.GetSafeHwnd(), WM_CHAR, VK_BACK, 0);
    // The cast keeps bytes above 127 from being sign-extended into a huge wParam.
    for (char c : text) PostMessageA(dlg_.GetSafeHwnd(), WM_CHAR, static_cast<unsigned char>(c), 0);
    PumpAfx();
  }
  // The answer is scripted before the click because a message box runs its own modal loop inside
  // PumpAfxUntil, and only a timer step can reach it there. The wait ends on either outcome: a box
  // was shown, or the dialog was accepted and hid itself. When no box comes, the script still
  // holds the pointer to `box`, so the caller clears it with Script({}) before `box` goes out of
  // scope.
  void ClickOK(BoxAnswer* box) {
    AnswerNextBox(box);
    Driver().PostClick("ConfigButtonOK");
    PumpAfxUntil([&] { return box->shown || !dlg_.IsWindowVisible(); });
    PumpAfx();
  }

  static int count_;
  fs::path folder_;
  CWinAppEx app_;
  CRecordingWnd main_;
  CWnd mainWnd_;
  CConfigDlg dlg_;
};
int ConfigDlgTest::count_ = 0;

TEST_F(ConfigDlgTest, OpensOnTheCommonPageWithTheFixedLists) {
  CSkinTestDriver d = Driver();
  EXPECT_TRUE(d.Checked("RadioBoxComCfg"));
  EXPECT_TRUE(d.Visible("UIFormRightNarmal"));
  for (const char* hidden : {"UIFormRight", "UIFormRightHotKey", "UIFormRightMiniUI", "UIFormOtherUI"}) {
    EXPECT_FALSE(d.Visible(hidden)) << hidden;
  }
  EXPECT_TRUE(d.Checked("RadioNarmal"));
  EXPECT_EQ(SkinCombo_GetItemText(d.Control("ComboBoxBufSpeed"), 2), Gbk("高速"));
  EXPECT_EQ(SkinCombo_GetItemText(d.Control("ComboBoxPacketSize"), 4), "2G");
  EXPECT_EQ(d.Text("ComboBoxTramsMode"), "UDP");
  SaveArtifact(dlg_.GetSafeHwnd(), "config_common");
  const struct {
    const char* button;
    const char* panel;
    const char* picture;
  } pages[] = {{"RadioBoxSnapRec", "UIFormRight", "config_snap"},
               {"RadioBoxHotCfg", "UIFormRightHotKey", "config_hotkey"},
               {"RadioBoxMiniUI", "UIFormRightMiniUI", "config_miniui"},
               {"RadioBoxOther", "UIFormOtherUI", "config_other"}};
  for (const auto& page : pages) {
    d.PostClick(page.button);
    PumpAfx();
    EXPECT_TRUE(d.Visible(page.panel)) << page.button;
    EXPECT_FALSE(d.Visible("UIFormRightNarmal")) << page.button;
    SaveArtifact(dlg_.GetSafeHwnd(), page.picture);
  }
}

// The row 399 x 5000 breaks both limits yet expects only the width message, which fixes the order
// of the checks. An empty width is refused like one that is too small.
TEST_F(ConfigDlgTest, CompactPlayerSizeIsCheckedWidthFirst) {
  const struct {
    const char* width;
    const char* height;
    const char* message;  // empty: accepted
  } cases[] = {
      {"3840", "2160", ""},
      {"3841", "2160", "窗口宽度不能大于3840像素"},
      {"3840", "2161", "窗口高度不能大于2160像素"},
      {"399", "5000", "窗口宽度不能小于400像素"},
      {"500", "299", "窗口高度不能小于300像素"},
      {"", "300", "窗口宽度不能小于400像素"},
  };
  Driver().Click("RadioBoxMiniUI");
  for (const auto& c : cases) {
    // The accepted first row hides the dialog, so each round shows it again before typing.
    dlg_.ShowConfig();
    Retype("EditMiniUIWid", c.width);
    Retype("EditMiniUIHeight", c.height);
    BoxAnswer box;
    ClickOK(&box);
    EXPECT_EQ(box.text, Gbk(c.message)) << c.width << "x" << c.height;
    // The dialog must stay open exactly when a message is expected; an accepted size closes it.
    EXPECT_EQ(dlg_.IsWindowVisible() != 0, *c.message != '\0') << c.width << "x" << c.height;
    Script({});
  }
  MINIUI_CONFIG_INFO stored;
  CClientConfigMgr::GetInstance()->GetMiniUIConfig(stored);
  // Only the first row was accepted, so its size must have survived the five refusals after it.
  EXPECT_EQ(stored.defaultWidth, 3840);
  EXPECT_EQ(stored.defaultHeight, 2160);
}

// Valid edits are made on three pages and the bad width of 10 on a fourth. OK has to check
// everything before it stores anything; storing page by page would let the picture folder, the
// talk setting or the hot key through.
TEST_F(ConfigDlgTest, AFailedCheckStoresNoBlock) {
  CSkinTestDriver d = Driver();
  d.Click("RadioBoxSnapRec");
  Retype("EditPicPath", "/tmp/pictures");
  d.Click("RadioBoxOther");
  d.Click("CheckTalk");
  d.Click("RadioBoxHotCfg");
  Retype("EditHotKeySnap", "q");
  d.Click("RadioBoxMiniUI");
  Retype("EditMiniUIWid", "10");
  BoxAnswer box;
  ClickOK(&box);
  EXPECT_TRUE(box.shown);
  EXPECT_TRUE(dlg_.IsWindowVisible());
  SNAP_CONFIG_INFO snap;
  CClientConfigMgr::GetInstance()->GetSnapConfig(snap);
  EXPECT_STREQ(snap.pictureFolder, SNAP_CONFIG_INFO{}.pictureFolder);
  VOICE_CONFIG_INFO voice;
  CClientConfigMgr::GetInstance()->GetVoiceConfig(voice);
  EXPECT_EQ(voice.value, 0);
  HOTKEY_CONFIG_INFO keys;
  CClientConfigMgr::GetInstance()->GetHotKeys(keys);
  EXPECT_EQ(keys.snapKey, 'S');
  // The folder is new for this test, so the file could exist only if this OK had saved it.
  EXPECT_FALSE(fs::exists(folder_ / "KavrelConfig.xml"));
  EXPECT_EQ(main_.Count(WM_MINIUI_CONFIG_CHANGED), 0);
}

TEST_F(ConfigDlgTest, OkStoresThePagesSavesAndTellsTheWorker) {
  CSkinTestDriver d = Driver();
  d.Click("RadioBoxSnapRec");
  EXPECT_TRUE(d.Select("ComboBoxPacketSize", 4));
  Retype("EditPicPath", "/tmp/pictures");
  Retype("EditRecordPath", "D:\\Record");
  d.Select("ComboBoxFormat", 1);
  d.Click("RadioBoxHotCfg");
  Retype("EditHotKeySnap", "a");
  EXPECT_EQ(d.Text("EditHotKeySnap"), "A");
  Retype("EditHotKeySnap", "b");  // a second key replaces the first
  EXPECT_EQ(d.Text("EditHotKeySnap"), "B");
  Retype("EditHotKeyRec", "");
  d.Click("RadioBoxOther");
  Retype("EditVoicePath", "");
  d.Click("RadioBoxComCfg");
  d.Select("ComboBoxBufSpeed", 2);
  d.Select("ComboBoxTramsMode", 1);
  d.Click("RadioSmooth");
  // The worker and its log are shared by the whole test program, so only a rise above this count
  // shows that this OK told the worker.
  const int before = CountInWorkerLog("Cmd 26 WORK_CMD_CONFIG_CHANGED");
  BoxAnswer box;
  ClickOK(&box);
  Script({});
  EXPECT_FALSE(box.shown) << box.text;
  EXPECT_FALSE(dlg_.IsWindowVisible());

  CClientConfigMgr* config = CClientConfigMgr::GetInstance();
  SNAP_CONFIG_INFO snap;
  config->GetSnapConfig(snap);
  // Item 4, "2G", is 2048 x 1048576 = 2147483648 bytes, one more than a signed 32-bit integer can
  // hold, so the field and the literal are unsigned.
  EXPECT_EQ(snap.recordPacketSize, 2147483648u);
  // A stored folder ends with a separator of the kind its path already uses: a slash here, a
  // backslash for the record folder below.
  EXPECT_STREQ(snap.pictureFolder, "/tmp/pictures/");
  EXPECT_STREQ(snap.recordFolder, "D:\\Record\\");
  EXPECT_EQ(snap.pictureFormat, 1);
  HOTKEY_CONFIG_INFO keys;
  config->GetHotKeys(keys);
  EXPECT_EQ(keys.snapKey, 66);
  // An emptied hot key edit is stored as 0, meaning no key.
  EXPECT_EQ(keys.recordKey, 0);
  VOICE_CONFIG_INFO voice;
  config->GetVoiceConfig(voice);
  // An empty folder stays empty; a separator added to it would turn it into the root.
  EXPECT_STREQ(voice.folder, "");
  PLAY_CONFIG_INFO play;
  config->GetPlayConfig(play);
  // The stored speed is the list index plus one: item 2 gives 3.
  EXPECT_EQ(play.fillSpeed, 3);
  EXPECT_STREQ(play.transport, "TCP");
  EXPECT_EQ(play.liveBufferMode, 2);
  EXPECT_EQ(play.skorvaRequestInterval, 3000);  // no page shows it: kept

  // The notice may still be queued when the dialog hides, so the test pumps until it arrives.
  EXPECT_TRUE(PumpAfxUntil([&] { return main_.Count(WM_MINIUI_CONFIG_CHANGED) == 1; }));
  EXPECT_TRUE(fs::exists(folder_ / "KavrelConfig.xml"));
  EXPECT_TRUE(SharedWorker().PumpUntil([&] { return CountInWorkerLog("Cmd 26 WORK_CMD_CONFIG_CHANGED") > before; }));

  // The saved file shows the same choices when read again.
  CClientConfigMgr::ReleaseInstance();
  // The manager was released just before, so the choices checked below can have come only from the
  // saved file.
  CClientConfigMgr::GetInstance()->LoadConfig(Folder());
  dlg_.ShowConfig();
  EXPECT_EQ(d.Text("ComboBoxPacketSize"), "2G");
  EXPECT_EQ(d.Text("EditHotKeySnap"), "B");
  EXPECT_EQ(d.Text("EditPicPath"), "/tmp/pictures/");
}

// Index -1 leaves the list with nothing selected. OK still succeeds and stores 512 MiB, which is
// 536870912 bytes.
TEST_F(ConfigDlgTest, APacketSizeOutsideTheListStoresHalfAGigabyte) {
  SkinCombo_SetCurSel(Driver().Control("ComboBoxPacketSize"), -1);
  BoxAnswer box;
  ClickOK(&box);
  Script({});
  SNAP_CONFIG_INFO snap;
  CClientConfigMgr::GetInstance()->GetSnapConfig(snap);
  EXPECT_EQ(snap.recordPacketSize, 512u * 1048576u);
}

// A size selects the smallest item that holds it: 128 stays on item 0, while 129 moves up to item
// 1. Sizes above the largest item stay on the last one. 4095 is the highest whole MiB count that
// fits, since 4096 x 1048576 would wrap to 0 in 32 bits.
TEST_F(ConfigDlgTest, PacketSizesSelectTheirItems) {
  const struct {
    uint32_t mib;
    int index;
  } cases[] = {{1, 0}, {128, 0}, {129, 1}, {256, 1}, {512, 2}, {513, 3}, {1024, 3}, {1025, 4}, {4095, 4}};
  for (const auto& c : cases) {
    SNAP_CONFIG_INFO snap;
    snap.recordPacketSize = c.mib * 1048576u;
    dlg_.ShowSnapPage(snap);
    EXPECT_EQ(SkinCombo_GetCurSel(Driver().Control("ComboBoxPacketSize")), c.index) << c.mib;
  }
}

// The hot key page is edited and then left, so Default is pressed with unsaved edits on a hidden
// page. Default changes only what the controls show: the dialog stays open and no file is written.
TEST_F(ConfigDlgTest, DefaultFillsTheShownPageOnly) {
  CSkinTestDriver d = Driver();
  d.Click("RadioBoxOther");
  Retype("EditVoicePath", "/srv/voice");
  d.Click("CheckTalk");
  d.Click("RadioBoxHotCfg");
  Retype("EditHotKeyRec", "z");
  d.Click("RadioBoxOther");
  d.Click("ButtonDefault");
  EXPECT_EQ(d.Text("EditVoicePath"), VOICE_CONFIG_INFO{}.folder);
  EXPECT_FALSE(d.Checked("CheckTalk"));
  EXPECT_EQ(d.Text("EditHotKeyRec"), "Z");  // another page keeps its edits
  EXPECT_TRUE(dlg_.IsWindowVisible());
  EXPECT_FALSE(fs::exists(folder_ / "KavrelConfig.xml"));
}

TEST_F(ConfigDlgTest, CancelAndCloseHideAndTheNextShowReloads) {
  for (const char* button : {"ConfigButtonCancel", "ConfigClose"}) {
    CSkinTestDriver d = Driver();
    d.Click("RadioBoxHotCfg");
    Retype("EditHotKeySnap", "x");
    d.Click(button);
    PumpAfx();
    EXPECT_FALSE(dlg_.IsWindowVisible()) << button;
    // Showing the dialog again reloads the stored key "S" over the discarded "X", and also leaves
    // the dialog open for the second button's round.
    dlg_.ShowConfig();
    EXPECT_EQ(d.Text("EditHotKeySnap"), "S") << button;
  }
  EXPECT_EQ(main_.Count(WM_MINIUI_CONFIG_CHANGED), 0);
}

TEST_F(ConfigDlgTest, MiniModeHidesTheSeekBackRowAndMovesTheRowsBelowUp) {
  CSkinTestDriver d = Driver();
  const char* moved[] = {"StaticPreBuffer", "ComboBoxBufSpeed", "StaticPreBufferMark", "StaticSynPlayWait",
                         "CheckBoxSynPlayWait"};
  // The places are read before SetMiniMode moves anything; the array has one entry for each name
  // in `moved`.
  RECT before[5];
  for (int i = 0; i < 5; ++i) SkinCtrl_GetRect(d.Control(moved[i]), &before[i]);
  dlg_.SetMiniMode();
  for (const char* hidden : {"StaticSeekPreTimePic", "StaticSeekPreTime", "EditSeekPreTime", "StaticSeekPreMark"}) {
    EXPECT_FALSE(d.Visible(hidden)) << hidden;
  }
  for (int i = 0; i < 5; ++i) {
    RECT after{};
    SkinCtrl_GetRect(d.Control(moved[i]), &after);
    // The rows move up by 32 pixels. Checking top and bottom alike shows that the height is kept,
    // and the left edge that nothing slides sideways.
    EXPECT_EQ(after.top, before[i].top - 32) << moved[i];
    EXPECT_EQ(after.bottom, before[i].bottom - 32) << moved[i];
    EXPECT_EQ(after.left, before[i].left) << moved[i];
  }
  SaveArtifact(dlg_.GetSafeHwnd(), "config_common_compact");
}

}  // namespace
