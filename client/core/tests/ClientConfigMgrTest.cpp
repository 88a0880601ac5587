/*
 * Checks how the configuration manager fills its settings from up to four XML files in a folder,
 * which values it falls back to, and what a save writes back. A test writes the files it needs,
 * loads them through the manager and reads the settings as structs or single values. The save
 * tests go the other way: they change a copied struct, hand it back through its setter, save, and
 * look at the files directly or through a reloaded manager. The manager is a singleton that keeps
 * its settings between calls, so it has to be released before defaults can be seen again.
 */
#include <gtest/gtest.h>

#include <string>

#include "LaunchTestSupport.h"
#include "codepage/codepage.h"
#include "core/ClientConfigMgr.h"
#include "markup/Markup.h"

namespace {

// The title tests compare these bytes exactly; the escapes keep them independent of the source
// file's own encoding.
const char kTitle[] = "\xc6\xbd\xcc\xa8\xb2\xa5\xb7\xc5\xc6\xf7";  // the program's title, GBK

// Checked values differ from the defaults, such as DefaultWid 640 against 500 or PBSeekTime 30
// against 15, so a read that silently did nothing would be noticed. The order of the groups
// matters too, because the reader only searches forward.
const char kFullConfig[] =
    "<KavrelConfig>"
    "<MiniUIConfig><MiniUIEnable>1</MiniUIEnable><DefaultWid>640</DefaultWid><DefaultHeight>480</DefaultHeight>"
    "<IsFixCtrlBar>0</IsFixCtrlBar><IsFixToolBar>0</IsFixToolBar><MinWid>320</MinWid><MinHeight>240</MinHeight>"
    "<ForceMultiMini>1</ForceMultiMini><FixMultiMiniToolbar>0</FixMultiMiniToolbar><WndTopMost>1</WndTopMost>"
    "</MiniUIConfig>"
    "<SnapConfig><PicPath>D:\\pic\\</PicPath><PicFormat>BMP</PicFormat><PicFrame>2</PicFrame>"
    "<PicInterval>500</PicInterval><PicSnapTimes>5</PicSnapTimes><RecPath>D:\\rec\\</RecPath>"
    "<RecPacket>4095</RecPacket></SnapConfig>"
    "<SkinConfig><SkinMode>1</SkinMode></SkinConfig>"
    "<PBSeekTime>30</PBSeekTime><SynPlayWait>7</SynPlayWait><ShowPlayBack>0</ShowPlayBack>"
    "<SKORVARequestInterval>1500</SKORVARequestInterval>"
    "<HotKey><SnapHotKey>65</SnapHotKey><RecHotKey>66</RecHotKey></HotKey>"
    "<RePlay>1</RePlay><About><Version>V2.1</Version></About>"
    "</KavrelConfig>";

// "Other" is no setting of the manager; it is here to show that a save leaves foreign elements
// alone.
const char kWorkerConfig[] =
    "<VellicorConfig><PlayerBuf><PlayReal>5</PlayReal></PlayerBuf><FillSpeed>4</FillSpeed>"
    "<IgnoreStreamHead>1</IgnoreStreamHead><Other>keep</Other></VellicorConfig>";
// The element is found by exactly this spelling, so it must not be tidied up here alone.
const char kTransportConfig[] = "<TransMethordConfig><TransMethord>TCP</TransMethord></TransMethordConfig>";

class ClientConfigMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drops an instance that may still hold settings loaded elsewhere, so that the next call
    // creates one with defaults.
    CClientConfigMgr::ReleaseInstance();
    config = CClientConfigMgr::GetInstance();
  }
  void TearDown() override { CClientConfigMgr::ReleaseInstance(); }

  void Write(const std::string& name, const std::string& text) { launchtest::WriteFile(folder.Path() / name, text); }
  // Writes three of the four files. LogoConfig.xml is left out, and a test that wants titles adds
  // it itself.
  void WriteAll(const std::string& client) {
    Write("KavrelConfig.xml", client);
    Write("Vellicor/VellicorConfig.xml", kWorkerConfig);
    Write("Vellicor/TransMethordConfig.xml", kTransportConfig);
  }
  // A fresh manager that reads the folder again.
  void Reload() {
    CClientConfigMgr::ReleaseInstance();
    // The old pointer is dead after the release and has to be fetched again.
    config = CClientConfigMgr::GetInstance();
    config->LoadConfig(folder.Folder());
  }
  // The text of one element path in a saved file, "" when it is missing.
  std::string Element(const std::string& file, const char* parent, const char* child = nullptr) {
    CMarkup xml;
    if (!xml.Load((folder.Path() / file).string())) return "";
    // The first find stands on the root element, and stepping into it makes its children the level
    // that is searched. Without that step the search for the parent would run beside the root and
    // find nothing.
    xml.FindElem();
    xml.IntoElem();
    if (!xml.FindElem(parent)) return "";
    if (child == nullptr) return xml.GetData();
    xml.IntoElem();
    // An element that exists but is empty also gives "", so the result alone cannot tell the two
    // apart.
    return xml.FindElem(child) ? xml.GetData() : "";
  }

  launchtest::TempFolder folder;
  // Not owned by the test: it is valid only until the next ReleaseInstance.
  CClientConfigMgr* config = nullptr;
};

}  // namespace

TEST_F(ClientConfigMgrTest, DefaultsWithoutFiles) {
  config->LoadConfig(folder.Folder());
  SNAP_CONFIG_INFO snap;
  config->GetSnapConfig(snap);
  EXPECT_STREQ(snap.pictureFolder, "C:\\Kavrel\\PlatPlayer\\Picture\\");
  EXPECT_STREQ(snap.recordFolder, "C:\\Kavrel\\PlatPlayer\\Record\\");
  // This is 1024 times 0x100000. A refused RecPacket gives 512 times 0x100000 instead, so an
  // absent value and a bad one can be told apart.
  EXPECT_EQ(snap.recordPacketSize, 0x40000000u);
  EXPECT_EQ(snap.pictureInterval, 1000);
  EXPECT_EQ(snap.pictureCount, 3);
  PLAY_CONFIG_INFO play;
  config->GetPlayConfig(play);
  EXPECT_EQ(play.skinMode, 0);
  EXPECT_EQ(play.playbackSeekTime, 15);
  EXPECT_EQ(play.fillSpeed, 8);
  EXPECT_EQ(play.liveBufferMode, 1);
  EXPECT_EQ(play.skorvaRequestInterval, 3000);
  EXPECT_STREQ(play.transport, "UDP");
  // Ids 8 and 9 are the snapshot and record keys, read from SnapHotKey and RecHotKey; an id
  // without a key, such as 7, gives 0.
  EXPECT_EQ(config->GetHotKey(8), 83);
  EXPECT_EQ(config->GetHotKey(9), 82);
  EXPECT_EQ(config->GetHotKey(7), 0);
  EXPECT_EQ(config->GetDefaultWid(), 500);
  EXPECT_EQ(config->GetDefaultHeight(), 375);
  EXPECT_EQ(config->GetMinWid(), 400);
  EXPECT_EQ(config->GetIsFixCtrlBar(), 1);
  EXPECT_EQ(config->GetRePlay(), 0);
  EXPECT_EQ(config->GetVersion(), "");
  VOICE_CONFIG_INFO voice;
  config->GetVoiceConfig(voice);
  EXPECT_STREQ(voice.folder, "C:\\Kavrel\\PlatPlayer\\Voice\\");
  EXPECT_EQ(config->GetTitleText("any"), kTitle);
}

TEST_F(ClientConfigMgrTest, ReadsAllFourFiles) {
  WriteAll(kFullConfig);
  // Version "a" stands twice on purpose: the later entry wins, so its title is "second". A version
  // that is not listed, such as "c", gets the built-in title.
  Write("LogoConfig.xml",
        "<LogoConfig><Text version=\"a\">first</Text><Text version=\"b\">bee</Text><Text version=\"a\">second</Text>"
        "</LogoConfig>");
  config->LoadConfig(folder.Folder());
  MINIUI_CONFIG_INFO mini;
  config->GetMiniUIConfig(mini);
  EXPECT_EQ(mini.miniUIEnable, 1);
  EXPECT_EQ(mini.defaultWidth, 640);
  EXPECT_EQ(mini.minHeight, 240);
  EXPECT_EQ(mini.forceMultiMini, 1);
  EXPECT_EQ(mini.fixMultiMiniToolbar, 0);
  EXPECT_EQ(config->GetWndTopMost(), 1);
  SNAP_CONFIG_INFO snap;
  config->GetSnapConfig(snap);
  EXPECT_STREQ(snap.pictureFolder, "D:\\pic\\");
  EXPECT_EQ(snap.pictureFormat, 1);
  EXPECT_EQ(snap.pictureFrame, 2);
  // RecPacket counts units of 0x100000, so 4095 gives 0xFFF00000. One unit more would be 2^32,
  // which no longer fits the 32-bit field.
  EXPECT_EQ(snap.recordPacketSize, 0xFFF00000u);
  EXPECT_EQ(config->GetSkinMode(), 1);
  EXPECT_EQ(config->GetPBSeekTime(), 30);
  EXPECT_EQ(config->GetSynPlayWait(), 7);
  EXPECT_EQ(config->GetHotKey(8), 65);
  EXPECT_EQ(config->GetRePlay(), 1);
  EXPECT_EQ(config->GetVersion(), "V2.1");
  PLAY_CONFIG_INFO play;
  config->GetPlayConfig(play);
  // The file's PlayReal is not the mode itself: 5 is read as mode 2, while a save writes mode 0 as
  // 1 and mode 1 as 2.
  EXPECT_EQ(play.liveBufferMode, 2);
  EXPECT_EQ(play.fillSpeed, 4);
  EXPECT_EQ(play.ignoreStreamHead, 1);
  EXPECT_STREQ(play.transport, "TCP");
  EXPECT_EQ(play.skorvaRequestInterval, 1500);
  EXPECT_EQ(config->GetTitleText("a"), "second");
  EXPECT_EQ(config->GetTitleText("b"), "bee");
  EXPECT_EQ(config->GetTitleText("c"), kTitle);
}

// One element is set per row, and the other two columns must then show their defaults.
TEST_F(ClientConfigMgrTest, ValueRules) {
  struct Case {
    const char* element;
    const char* value;
    // 1 is taken as one unit of 0x100000, while 0 and 5000 are refused and replaced by 512 units.
    uint32_t packet;
    int32_t format;
    int32_t skin;
  } cases[] = {
      {"RecPacket", "0", 512u * 0x100000, 0, 0},
      {"RecPacket", "5000", 512u * 0x100000, 0, 0},
      {"RecPacket", "1", 0x100000, 0, 0},
      {"PicFormat", "png", 0x40000000, 0, 0},
      {"PicFormat", "BMP", 0x40000000, 1, 0},
      {"SkinMode", "2", 0x40000000, 0, 0},
      {"SkinMode", "1", 0x40000000, 0, 1},
  };
  for (const Case& c : cases) {
    const std::string element = std::string("<") + c.element + ">" + c.value + "</" + c.element + ">";
    const bool skin = std::string(c.element) == "SkinMode";
    // SnapConfig is written even for the SkinMode rows, where it stays empty: without it the
    // reader would not get as far as SkinConfig. A missing MiniUIConfig does not stop it.
    Write("KavrelConfig.xml", "<KavrelConfig><SnapConfig>" + (skin ? "" : element) + "</SnapConfig>" +
                                  (skin ? "<SkinConfig>" + element + "</SkinConfig>" : "") + "</KavrelConfig>");
    // Starts again from defaults; otherwise the format 1 of the BMP row could still be there in
    // the SkinMode rows, which expect 0.
    Reload();
    SNAP_CONFIG_INFO snap;
    config->GetSnapConfig(snap);
    EXPECT_EQ(snap.recordPacketSize, c.packet) << c.element << " " << c.value;
    EXPECT_EQ(snap.pictureFormat, c.format) << c.element << " " << c.value;
    EXPECT_EQ(config->GetSkinMode(), c.skin) << c.element << " " << c.value;
  }
}

// The reader searches forward: a "SnapConfig" before "MiniUIConfig" is not
// seen, and without it nothing behind the mini-player settings is read.
TEST_F(ClientConfigMgrTest, ElementOrderMatters) {
  WriteAll(
      "<KavrelConfig><SnapConfig><PicFrame>9</PicFrame></SnapConfig>"
      "<MiniUIConfig><DefaultWid>700</DefaultWid></MiniUIConfig>"
      "<SkinConfig><SkinMode>1</SkinMode></SkinConfig><PBSeekTime>60</PBSeekTime>"
      "<HotKey><SnapHotKey>1</SnapHotKey></HotKey><RePlay>1</RePlay></KavrelConfig>");
  config->LoadConfig(folder.Folder());
  // Proves that the file was opened and read up to this group, so the defaults below come from the
  // order of the elements and not from a failed load.
  EXPECT_EQ(config->GetDefaultWid(), 700);
  SNAP_CONFIG_INFO snap;
  config->GetSnapConfig(snap);
  EXPECT_EQ(snap.pictureFrame, 0);
  EXPECT_EQ(config->GetSkinMode(), 0);
  EXPECT_EQ(config->GetPBSeekTime(), 15);
  EXPECT_EQ(config->GetHotKey(8), 83);
  EXPECT_EQ(config->GetRePlay(), 0);
  PLAY_CONFIG_INFO play;
  config->GetPlayConfig(play);
  EXPECT_EQ(play.fillSpeed, 8);  // worker files are not read either
  EXPECT_STREQ(play.transport, "UDP");
}

// The transport file exists and says TCP, yet UDP remains: loading ends at the absent worker file,
// before the transport file has its turn.
TEST_F(ClientConfigMgrTest, MissingWorkerFileSkipsTheTransportFile) {
  Write("KavrelConfig.xml", kFullConfig);
  Write("Vellicor/TransMethordConfig.xml", kTransportConfig);
  config->LoadConfig(folder.Folder());
  PLAY_CONFIG_INFO play;
  config->GetPlayConfig(play);
  EXPECT_STREQ(play.transport, "UDP");
}

TEST_F(ClientConfigMgrTest, SaveRoundTrip) {
  WriteAll(kFullConfig);
  config->LoadConfig(folder.Folder());
  PLAY_CONFIG_INFO play;
  config->GetPlayConfig(play);
  // Mode 0 is stored as PlayReal 1 and has to come back as 0 after the reload.
  play.liveBufferMode = 0;
  play.fillSpeed = 12;
  play.showPlayBack = 1;  // neither copy touches this field
  codepage::CopyField(play.transport, "TCP2");
  config->SetPlayConfig(play);
  SNAP_CONFIG_INFO snap;
  config->GetSnapConfig(snap);
  snap.pictureFormat = 0;
  config->SetSnapConfig(snap);
  config->SaveConfig(folder.Folder());

  // Format 0 is written as the word JPEG, replacing the file's BMP.
  EXPECT_EQ(Element("KavrelConfig.xml", "SnapConfig", "PicFormat"), "JPEG");
  // The units are divided out again: 0xFFF00000 / 0x100000 = 4095.
  EXPECT_EQ(Element("KavrelConfig.xml", "SnapConfig", "RecPacket"), "4095");
  // Still the value that was loaded, not the 1 put into the copied struct above.
  EXPECT_EQ(Element("KavrelConfig.xml", "ShowPlayBack"), "0");
  // Saving the settings keeps the resume switch and the version.
  EXPECT_EQ(Element("KavrelConfig.xml", "RePlay"), "1");
  EXPECT_EQ(Element("KavrelConfig.xml", "About", "Version"), "V2.1");
  EXPECT_EQ(Element("Vellicor/VellicorConfig.xml", "PlayerBuf", "PlayReal"), "1");
  EXPECT_EQ(Element("Vellicor/VellicorConfig.xml", "FillSpeed"), "12");
  EXPECT_EQ(Element("Vellicor/VellicorConfig.xml", "Other"), "keep");
  EXPECT_EQ(Element("Vellicor/TransMethordConfig.xml", "TransMethord"), "TCP2");

  // Discards the settings in memory, so everything checked from here on has gone through the saved
  // files.
  Reload();
  EXPECT_EQ(config->GetRePlay(), 1);
  EXPECT_EQ(config->GetDefaultWid(), 640);
  EXPECT_EQ(config->GetHotKey(9), 66);
  PLAY_CONFIG_INFO again;
  config->GetPlayConfig(again);
  EXPECT_EQ(again.liveBufferMode, 0);
  EXPECT_EQ(again.fillSpeed, 12);
  EXPECT_EQ(again.skorvaRequestInterval, 1500);
  SNAP_CONFIG_INFO snapAgain;
  config->GetSnapConfig(snapAgain);
  EXPECT_EQ(snapAgain.recordPacketSize, 0xFFF00000u);
  EXPECT_STREQ(snapAgain.recordFolder, "D:\\rec\\");
}

// The worker's files keep their own elements: none is created.
TEST_F(ClientConfigMgrTest, SaveOnlyUpdatesExistingWorkerElements) {
  Write("KavrelConfig.xml", kFullConfig);
  Write("Vellicor/VellicorConfig.xml", "<VellicorConfig><PlayerBuf><PlayReal>3</PlayReal></PlayerBuf></VellicorConfig>");
  Write("Vellicor/TransMethordConfig.xml", "<TransMethordConfig/>");
  config->LoadConfig(folder.Folder());
  PLAY_CONFIG_INFO play;
  config->GetPlayConfig(play);
  EXPECT_EQ(play.liveBufferMode, 1);  // 3 is no known value
  config->SaveConfig(folder.Folder());
  // The unknown 3 does not survive a save: it left the default mode 1 in place, and mode 1 is
  // written as 2.
  EXPECT_EQ(Element("Vellicor/VellicorConfig.xml", "PlayerBuf", "PlayReal"), "2");
  // The manager holds a fill speed of 8 but has no element to put it in, so nothing is written.
  EXPECT_EQ(Element("Vellicor/VellicorConfig.xml", "FillSpeed"), "");
  EXPECT_EQ(Element("Vellicor/TransMethordConfig.xml", "TransMethord"), "");
}

TEST_F(ClientConfigMgrTest, DefaultsSaveAndReadBack) {
  // Saving works without a load before it. The client file is created from the defaults, while an
  // absent worker file stays absent.
  config->SaveConfig(folder.Folder());
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Vellicor/VellicorConfig.xml"));
  Reload();
  SNAP_CONFIG_INFO snap;
  config->GetSnapConfig(snap);
  EXPECT_STREQ(snap.pictureFolder, "C:\\Kavrel\\PlatPlayer\\Picture\\");
  EXPECT_EQ(snap.recordPacketSize, 0x40000000u);
  EXPECT_EQ(config->GetRePlay(), 0);
  EXPECT_EQ(config->GetHotKey(8), 83);
}
