// The case assistant and the mark tool: registered programs that record
// their arguments; command lines, descriptor files and the tool's answer.
#include <sys/stat.h>

#include <filesystem>

#include "PicListSupport.h"
#include "pictures/PicListRules.h"
#include "pictures/PictureText.h"
#include "pictures/ToolLauncher.h"

namespace {

// The runs recorded by the test tool: each its arguments.
std::vector<std::vector<std::string>> ToolRuns(const std::string& log) {
  // Splits the log as RecordArgsTool writes it: a zero byte ends an argument and a newline ends a
  // run. "-T\0-sf\0\n" becomes {"-T", "-sf"}, and a following "answer:1\n" becomes a run of its
  // own, {"answer:1"}. A record whose newline is not there yet is not returned, so a half-written
  // run does not count.
  std::vector<std::vector<std::string>> runs;
  std::string text = PicturesFixture::ReadFile(log);
  std::vector<std::string> args;
  std::string current;
  for (char c : text) {
    if (c == '\0') {
      args.push_back(current);
      current.clear();
    } else if (c == '\n' && current.rfind("answer:", 0) != 0) {
      // The last argument was already closed by its zero byte, so current is normally empty here.
      // A newline inside an argument would end the run early and drop the text before it.
      runs.push_back(args);
      args.clear();
      current.clear();
    } else if (c == '\n') {
      runs.push_back({current});
      current.clear();
    } else {
      current += c;
    }
  }
  return runs;
}

// prefix followed by the 14 digits of a local time stamp.
bool IsStamp(const std::string& text, const std::string& prefix) {
  // The size is compared first, so the digit search covers exactly 14 characters after the prefix.
  // For "-i:YOSTR_" (9 characters) the whole text must be 23 long. Only digits are asked for;
  // whether they form a real date is not checked.
  return text.size() == prefix.size() + 14 && text.rfind(prefix, 0) == 0 &&
         text.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

// Fixture for tests that start companion programs. A test registers the recording tool under a
// scheme, has the upload manager or the pane start it, and then reads back from the log what the
// tool received.
class ToolTest : public PicListFixture {
 protected:
  void SetUp() override {
    PicListFixture::SetUp();
    log_ = (dir_ / "tool.log").string();
    // The tool finds its log through the environment it inherits, so this must be set before a
    // program is started. The 1 replaces the path left by an earlier test.
    setenv("PICTURES_TOOL_LOG", log_.c_str(), 1);
  }
  // Writes the open command of a scheme: "Ebrolt" goes to Ebrolt\shell\open\command under
  // HKEY_CLASSES_ROOT. The case assistant is looked up as "Ebrolt" and the mark tool as "Yostrel".
  // Registering again replaces the earlier value, which the bad registration test relies on.
  void Register(const char* scheme, const std::string& value) {
    RegisterValue(HKEY_CLASSES_ROOT, (std::string(scheme) + "\\shell\\open\\command").c_str(), nullptr, value);
  }
  // The path is quoted so that blanks in it stay part of the program name; an unquoted value is
  // cut at its first blank.
  std::string ToolValue() { return "\"" + Program("pictures_test_tool") + ".exe\" \"%1\""; }
  // Counts all runs since the test began, not since the last call, and returns as soon as there
  // are at least that many. A test that needs an exact number checks the size afterwards. The wait
  // pumps messages, which the mark tool needs to get its answer.
  bool WaitRuns(size_t count) {
    return CUploadWatcher::WaitFor([&] { return ToolRuns(log_).size() >= count; });
  }
  // Kind 0 is a picture and kind 1 a clip. Only a clip gets a duration, the 30 that later shows up
  // as relatedVidTimes in the descriptor.
  PICLIST_ITEM_INFO Item(int id, int kind, const std::string& folder, const std::string& name, int64_t time) {
    PICLIST_ITEM_INFO item;
    item.id = id;
    item.kind = kind;
    item.folder = folder;
    item.fileName = name;
    item.time = time;
    item.duration = kind == 1 ? 30 : 0;
    item.indexCode = "cam-1";
    return item;
  }
  std::string log_;
};

}  // namespace

// Goes through all eight combinations of partner clip, platform data and storage. The partner adds
// -b and -bt, platform data decides -mp and -dt, and storage decides -sp. -f is 5 only when both
// partner and platform data are absent, otherwise 6.
TEST_F(ToolTest, CaseAssistantCommandLinesByPartnerPlatformDataAndStorage) {
  const std::string folder = (dir_ / "shots").string() + "/";
  PICLIST_ITEM_INFO picture = Item(1, 0, folder, "p.jpg", 0);
  PICLIST_ITEM_INFO clip = Item(2, 1, folder, "c.mp4", 0);
  const struct {
    bool partner, data, storage;
    std::vector<std::string> expected;
  } cases[] = {
      {false, true, true, {"-i:job", "-f:6", "-s:P", "-st:pic", "SP", "-m:D", "-mp:plate=1&type=2&url=ketmo", "-n:1/2", "-dt:1"}},
      {false, true, false, {"-i:job", "-f:6", "-s:P", "-st:pic", "-sp:plate=0&type=0", "-m:D", "-mp:plate=1&type=2&url=ketmo", "-n:1/2", "-dt:1"}},
      {false, false, true, {"-i:job", "-f:5", "-s:P", "-st:pic", "SP", "-m:D", "-mp:plate=0&type=0", "-n:1/2", "-dt:0"}},
      {false, false, false, {"-i:job", "-f:5", "-s:P", "-st:pic", "-sp:plate=0&type=0", "-m:D", "-mp:plate=0&type=0", "-n:1/2", "-dt:0"}},
      {true, true, true, {"-i:job", "-f:6", "-s:P", "-st:pic", "-b:C", "-bt:vid", "SP", "-m:D", "-mp:plate=1&type=2&url=ketmo", "-n:1/2", "-dt:1"}},
      {true, true, false, {"-i:job", "-f:6", "-s:P", "-st:pic", "-b:C", "-bt:vid", "-sp:plate=0&type=0", "-m:D", "-mp:plate=1&type=2&url=ketmo", "-n:1/2", "-dt:1"}},
      {true, false, true, {"-i:job", "-f:6", "-s:P", "-st:pic", "-b:C", "-bt:vid", "SP", "-m:D", "-mp:plate=0&type=0", "-n:1/2", "-dt:0"}},
      {true, false, false, {"-i:job", "-f:6", "-s:P", "-st:pic", "-b:C", "-bt:vid", "-sp:plate=0&type=0", "-m:D", "-mp:plate=0&type=0", "-n:1/2", "-dt:0"}},
  };
  const std::string descriptor = (dir_ / "shots/p.jpg.xml").string();
  for (const auto& c : cases) {
    // Port 0 also empties the storage address, which gives "-sp:plate=0&type=0". This call fills
    // platformData with "ketmo" each time, so clearing it has to come afterwards.
    SetUploadLaunch("KETMO2.0", "ketmo", c.storage ? 8080 : 0, 80, "tok123");
    if (!c.data) {
      // The lock ends with this block and is not held while the arguments are built below.
      CLaunchPlatformLock lock;
      lock.Data().platformData[0] = '\0';
    }
    // The table holds short marks for values known only at run time, such as the test folder. They
    // are replaced in a copy: "-s:P" becomes "-s:" plus the folder and "p.jpg". "SP" stands for
    // the storage argument with address, port and token.
    std::vector<std::string> expected = c.expected;
    for (std::string& arg : expected) {
      if (arg == "-s:P") arg = "-s:" + folder + "p.jpg";
      if (arg == "-b:C") arg = "-b:" + folder + "c.mp4";
      if (arg == "-m:D") arg = "-m:" + descriptor;
      if (arg == "SP") arg = "-sp:plate=0&type=1&ip=127.0.0.1&port=8080&token=tok123";
    }
    // The trailing 1 and 2 come back as "-n:1/2". The three flags in the message tell which row of
    // the table failed.
    EXPECT_EQ(CUploadMgr::GetInstance()->LabelToolArguments("job", picture, c.partner ? &clip : nullptr, descriptor,
                                                            1, 2),
              expected)
        << c.partner << c.data << c.storage;
  }
}

// The case assistant reads the storage login from its command line; the log
// shows neither the password nor a token.
TEST_F(ToolTest, WithoutTokenTheLoginIsOnTheCommandLineAndMaskedInTheLog) {
  // With an empty token, the storage argument carries user and pswd instead of token.
  SetUploadLaunch("KETMO2.0", "ketmo", 8080, 80, "");
  const std::string descriptor = (dir_ / "shots/p.jpg.xml").string();
  auto args = CUploadMgr::GetInstance()->LabelToolArguments("job", Item(1, 0, (dir_ / "shots").string() + "/",
                                                                        "p.jpg", 0),
                                                            nullptr, descriptor, 1, 1);
  // Without a partner clip the storage argument is the fifth, after -i, -f, -s and -st. With a
  // clip, -b and -bt would move it to index 6.
  ASSERT_EQ(args[4], "-sp:plate=0&type=1&ip=127.0.0.1&port=8080&user=admin&pswd=admin");
  EXPECT_FALSE(std::filesystem::exists(descriptor + ".login"));
  struct Case {
    std::vector<std::string> args;
    const char* logged;
  } cases[] = {
      {{"-i:job", "-sp:plate=0&type=1&ip=h&port=1&user=admin&pswd=se&cret"},
       "\"-i:job\" \"-sp:plate=0&type=1&ip=h&port=1&user=admin&pswd=******&cret\""},
      {{"-sp:plate=0&type=1&ip=h&port=1&token=tok-123"}, "\"-sp:plate=0&type=1&ip=h&port=1&token=******\""},
      {{"-sp:pswd=a&token=b&x=1", "-m:token=c"}, "\"-sp:pswd=******&token=******&x=1\" \"-m:token=******\""},
      {{"-sp:plate=0&type=0"}, "\"-sp:plate=0&type=0\""},
  };
  // ArgumentsForLog quotes each argument and joins them with blanks. The value after "pswd=" or
  // "token=" becomes six stars whatever its length, and this is not limited to -sp: "-m:token=c"
  // is masked too. Later fields such as "&x=1" stay readable.
  for (const Case& c : cases) EXPECT_EQ(ArgumentsForLog(c.args), c.logged);
}

TEST_F(ToolTest, CaseAssistantGetsEachArgumentWholeAndItsDescriptor) {
  Register("Ebrolt", ToolValue());
  SetUploadLaunch("KETMO2.0", "ketmo", 8080, 80, "tok");
  // Blanks and double quotes in the folder name would split or change an argument if the command
  // line were not quoted properly.
  const std::string folder = (dir_ / "shots/case \"7\" dir").string() + "/";
  std::filesystem::create_directories(folder);
  PICLIST_ITEM_INFO picture = Item(1, 0, folder, "gate 1.jpg", 1700000000);
  PICLIST_ITEM_INFO clip = Item(2, 1, folder, "gate 1.mp4", 1700000000);
  // The empty job name makes the manager build one from "YOSTR_" and the local time.
  ASSERT_EQ(CUploadMgr::GetInstance()->StartLabelTool(&picture, &clip, "", 1, 1), 0);
  ASSERT_TRUE(WaitRuns(1));
  // The generated job name depends on the clock, so it is taken from the recorded run: substr(3)
  // removes "-i:" and the rest is passed in as the job for the expected arguments. Its form is
  // then checked separately by IsStamp.
  std::vector<std::string> got = ToolRuns(log_)[0];
  std::vector<std::string> expected = CUploadMgr::GetInstance()->LabelToolArguments(
      got.empty() ? "" : got[0].substr(3), picture, &clip, folder + "gate 1.jpg.xml", 1, 1);
  EXPECT_EQ(got, expected);
  ASSERT_FALSE(got.empty());
  EXPECT_TRUE(IsStamp(got[0], "-i:YOSTR_")) << got[0];
  // The descriptor lies beside the picture under its full name plus ".xml", while resourceName
  // drops the extension. 1700000000 is 22:13:20 UTC on 14 November 2023, so the expected 06:13:20
  // of the next day needs a local zone of UTC+8.
  std::string descriptor = ReadFile(folder + "gate 1.jpg.xml");
  EXPECT_EQ(descriptor,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><lableToolParam><resourceType>pic</resourceType>"
            "<resourceName>gate 1</resourceName><resourceHappenTime>2023-11-15 06:13:20</resourceHappenTime>"
            "<hasLabel>1</hasLabel><resourceLongtitude>120.15</resourceLongtitude><resourceLatitude>30.28"
            "</resourceLatitude><resourceHappenPlace>东门 入口</resourceHappenPlace><relatedCollectTime>"
            "2023-11-15 06:13:20</relatedCollectTime><relatedVidTimes>30</relatedVidTimes></lableToolParam>");
  // A second start nests the label document that is there now.
  ASSERT_EQ(CUploadMgr::GetInstance()->StartLabelTool(&picture, nullptr, "job2", 1, 1), 0);
  // The second run has written its record before the folder goes.
  EXPECT_TRUE(WaitRuns(2));
  descriptor = ReadFile(folder + "gate 1.jpg.xml");
  // In the first descriptor resourceHappenTime follows resourceName directly. Now the earlier
  // document stands between them, starting with its own lableToolParam.
  EXPECT_NE(descriptor.find("<resourceName>gate 1</resourceName><lableToolParam><resourceType>pic"), std::string::npos)
      << descriptor;
}

// The results told apart here are -1 for no picture, -3 for no usable registration, and -2 when
// the program is not found or the descriptor cannot be written.
TEST_F(ToolTest, CaseAssistantMissingOrBadlyRegistered) {
  const std::string folder = (dir_ / "shots").string() + "/";
  PICLIST_ITEM_INFO picture = Item(1, 0, folder, "p.jpg", 0);
  EXPECT_EQ(CUploadMgr::GetInstance()->StartLabelTool(nullptr, nullptr, "", 1, 1), -1);
  // Nothing is registered yet, so this start also shows the first notice.
  EXPECT_EQ(CUploadMgr::GetInstance()->StartLabelTool(&picture, nullptr, "", 1, 1), -3);
  EXPECT_EQ(notices_, std::vector<std::string>{"未安装棠晔！"});
  Register("Ebrolt", "\"/usr/bin/tool\" \"%1\"");
  EXPECT_EQ(CUploadMgr::GetInstance()->StartLabelTool(&picture, nullptr, "", 1, 1), -3);
  EXPECT_EQ(notices_.size(), 1u) << "no box for a value without a program";
  Register("Ebrolt", "\"" + (dir_ / "missing.exe").string() + "\" \"%1\"");
  EXPECT_EQ(CUploadMgr::GetInstance()->StartLabelTool(&picture, nullptr, "", 1, 1), -2);
  EXPECT_EQ(notices_.back(), "未找到栖卷，请确认棠晔是否安装！");
  // An unquoted registration names its program up to the first blank.
  Register("Ebrolt", Program("pictures_test_tool") + ".exe %1");
  EXPECT_EQ(CUploadMgr::GetInstance()->StartLabelTool(&picture, nullptr, "job", 1, 1), 0);
  ASSERT_TRUE(WaitRuns(1));
  EXPECT_EQ(ToolRuns(log_)[0][0], "-i:job");
  // The registration works at this point, as the start above shows, so the -2 can only come from
  // the missing folder.
  PICLIST_ITEM_INFO nowhere = Item(1, 0, (dir_ / "no/such/").string(), "p.jpg", 0);
  EXPECT_EQ(CUploadMgr::GetInstance()->StartLabelTool(&nowhere, nullptr, "", 1, 1), -2) << "descriptor not written";
}

// Three selected rows must give two starts, because the clip travels as partner of its picture and
// gets no run of its own.
TEST_F(ToolTest, UploadingAPictureWithItsClipStartsTheAssistantOnce) {
  Register("Ebrolt", ToolValue());
  SetUploadLaunch("KETMO2.0", "ketmo", 8080, 80, "tok");
  int picture = Snap(0, CopyShot("shot_gate.png", "p.png"), ShotPath("p.png"), 1700000000);
  MakeFile("shots/c.mp4", "MP4");
  // The picture's id in the last place relates the clip to that picture.
  int clip = Snap(1, ShotPath("c.mp4"), ShotPath("p.png"), 1700000000, 1700000030, picture);
  int alone = Snap(0, CopyShot("shot_yard.png", "y.png"), ShotPath("y.png"), 1700000050);
  SelectRows({picture, clip, alone});
  CSkinTestDriver driver(pane_.GetSafeHwnd());
  ASSERT_TRUE(driver.Click("PicListUpload"));
  ASSERT_TRUE(WaitRuns(2));
  auto runs = ToolRuns(log_);
  // WaitRuns only proves at least two runs, so the exact number is checked before the runs are
  // indexed.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_TRUE(IsStamp(runs[0][0], "-i:Kavrel_")) << runs[0][0];
  // List order: the newest picture first, then the picture and its clip as one unit.
  EXPECT_EQ(runs[0][2], "-s:" + (dir_ / "shots").string() + "/y.png");
  // The -n argument is counted from the end because a partner clip adds two arguments further
  // forward. The total of 2 counts units, not the three selected rows.
  EXPECT_EQ(runs[0][runs[0].size() - 2], "-n:1/2");
  EXPECT_EQ(runs[1][4], "-b:" + (dir_ / "shots").string() + "/c.mp4");
  EXPECT_EQ(runs[1][runs[1].size() - 2], "-n:2/2");
}

TEST_F(ToolTest, MarkToolGetsItsArgumentsAndItsAnswerReloadsTheThumbnail) {
  Register("Yostrel", ToolValue());
  int picture = Snap(0, CopyShot("shot_gate.png", "gate 1.png"), ShotPath("gate 1.png"), 1700000000);
  MakeFile("shots/c.mp4", "MP4");
  int clip = Snap(1, ShotPath("c.mp4"), ShotPath("gate 1.png"), 1700000000, 1700000030);
  SelectRows({picture});
  // The operator marks the picture: the tool then answers with its result.
  std::filesystem::copy_file(DataFile("shot_yard.png"), ShotPath("gate 1.png"),
                             std::filesystem::copy_options::overwrite_existing);
  pane_.SendMessage(WM_SKIN_MENU_COMMAND, PICLIST_MENU_MARK, 0);
  // One start of the mark tool gives two entries, its arguments and its answer. The tool logs the
  // answer only after the pane has handled WM_COPYDATA, so this thread has to pump while it waits.
  ASSERT_TRUE(WaitRuns(2));
  auto runs = ToolRuns(log_);
  // The path given to the tool has a slash followed by a backslash. LocalPath turns it into the
  // name under which the sidecar is read below.
  const std::string full = (dir_ / "shots").string() + "/\\gate 1.png";
  const std::string sidecar = full + ".xml";
  // Source and target sidecar, -sx and -dx, are the same file. The tool sends the -ex text back in
  // its result, which is how the pane finds the row, and -h names the window to answer.
  EXPECT_EQ(runs[0], (std::vector<std::string>{"-T", "-sf", full, "-sx", sidecar, "-dx", full + ".xml", "-ex",
                                               "ExID:" + std::to_string(picture), "-h",
                                               std::to_string(pane_.GetSafeHwnd())}));
  EXPECT_EQ(runs[1], std::vector<std::string>{"answer:1"}) << "the result reloaded the thumbnail";
  EXPECT_EQ(ReadFile(LocalPath(sidecar)),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><culeInfo><resourceHappenTime>2023-11-15 06:13:20"
            "</resourceHappenTime><resourceLongtitude>120.15</resourceLongtitude><resourceLatitude>30.28"
            "</resourceLatitude><resourceHappenPlace>东门 入口</resourceHappenPlace></culeInfo>");
  CSkinTestDriver driver(pane_.GetSafeHwnd());
  ASSERT_TRUE(driver.SavePng(ArtifactPath("piclist_after_mark.png")));
  // The marked picture (now green) shows in the row's thumbnail.
  RECT thumb;
  SkinCtrl_GetRect(pane_.RowCtrl(picture, "PicShowArea"), &thumb);
  // Reads a point three pixels inside the thumbnail's corner, from the saved image of the pane.
  COLORREF pixel = PngPixel(ArtifactPath("piclist_after_mark.png"), thumb.left + 3, thumb.top + 3);
  // Green must exceed blue by more than 40: with blue at 60, green has to be at least 101. The sum
  // is an int, so a high blue value does not wrap around.
  EXPECT_GT(GetGValue(pixel), GetBValue(pixel) + 40) << std::hex << pixel;
  // A second start keeps the sidecar as it is now.
  MakeFile("shots/gate 1.png.xml", "<culeInfo>edited</culeInfo>");
  pane_.SendMessage(WM_SKIN_MENU_COMMAND, PICLIST_MENU_MARK, 0);
  // Two more entries for the second start, on top of the two from the first.
  ASSERT_TRUE(WaitRuns(4));
  EXPECT_EQ(ReadFile(dir_ / "shots/gate 1.png.xml"), "<culeInfo>edited</culeInfo>");
  // Clips are not marked; other answers are ignored.
  SelectRows({clip});
  pane_.SendMessage(WM_SKIN_MENU_COMMAND, PICLIST_MENU_MARK, 0);
  EXPECT_EQ(notices_, std::vector<std::string>{"不能标注视频文件！"});
  // The first text names another program, the second has the right program but no number as id,
  // and the third cannot be parsed. Each must return 0, where an accepted answer returns 1.
  for (std::string text : {std::string("<ResultMsg><SrcApp>OTHER</SrcApp><Expand>ExID:0</Expand></ResultMsg>"),
                           std::string("<ResultMsg><SrcApp>YOSTR</SrcApp><Expand>ExID:x</Expand></ResultMsg>"),
                           std::string("not xml")}) {
    // The size leaves out the closing zero byte, as the tool does. text is a copy that can be
    // changed, so data() gives the non-const pointer that lpData takes.
    COPYDATASTRUCT data{1, static_cast<DWORD>(text.size()), text.data()};
    EXPECT_EQ(pane_.SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 0) << text;
  }
}

// With no scheme registered, the start must stop at the notice and leave no sidecar beside the
// picture.
TEST_F(ToolTest, MarkToolNotInstalled) {
  int picture = Snap(0, CopyShot("shot_gate.png", "p.png"), ShotPath("p.png"), 1700000000);
  SelectRows({picture});
  pane_.SendMessage(WM_SKIN_MENU_COMMAND, PICLIST_MENU_MARK, 0);
  EXPECT_EQ(notices_, std::vector<std::string>{"请先安装标注工具！"});
  EXPECT_FALSE(std::filesystem::exists(dir_ / "shots/p.png.xml"));
}
