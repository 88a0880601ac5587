/*
 * Checks how a launch line becomes a request with its camera entries, and which launch values it
 * leaves behind for the whole process. ParseCmdLine looks for the protocol head, takes the version
 * tag from the first item, and the tag selects the parser that reads the remaining key and value
 * items. Values of a single launch go into the request struct; platform values and the previous
 * tag go into shared data that outlives the call. Parsers append cameras to the request they are
 * given, so a test that parses repeatedly has to clear the list itself. Further tests cover the
 * masking of secrets in logged lines, the cutting of long values and reading from a second thread.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <atomic>
#include <string>
#include <thread>

#include "LaunchTestSupport.h"
#include "core/CmdLineParseMgr.h"
#include "core/LaunchPlatformData.h"
#include "winapi/winuser.h"

namespace {

// One request is kept for a whole test and Parse does not reset it. Some tests rely on that to see
// what a later line leaves unchanged; others clear the cameras or assign a new struct.
class CmdLineParseTest : public ::testing::Test {
 protected:
  // Shared launch data outlives a test, so without this reset the previous tag, the app type and
  // the ports of one test would decide the results of the next.
  void SetUp() override { launchtest::ResetLaunchPlatformData(); }

  // Parses one launch line into `request`; returns the parse result and
  // leaves the tag-changed flag in `changed`.
  int Parse(const std::string& line) {
    // Cleared here because a line without a protocol head leaves the flag unwritten, and an old 1
    // would look like a change.
    changed = 0;
    return CCmdLineParseMgr::GetInstance()->ParseCmdLine(line, &request, &changed);
  }
  // Puts the tag in front, since a tag behind another item is not recognised and no parser would
  // run.
  int ParseTag(const std::string& tag, const std::string& items) {
    return Parse("QorKavrel://VersionTag:" + tag + ";" + items);
  }

  LAUNCH_REQUEST_INFO request;
  int changed = 0;
};

}  // namespace

// Two spellings of the head are accepted, QorKavrel and all lower case; all capitals is refused.
// Text before the head, such as the quoted program path, is skipped, but both slashes are needed.
// The result tells only that the head was found, so a line with nothing but a tag also gives 1.
TEST_F(CmdLineParseTest, ProtocolHeadSpellings) {
  struct Case {
    const char* line;
    int result;
  } cases[] = {
      {"QorKavrel://VersionTag:KETMO2.0;reqtype:playreal;", 1},
      {"qorkavrel://VersionTag:KETMO2.0;reqtype:playreal;", 1},
      {"\"C:/Kavrel/Kavrel.exe\" QorKavrel://VersionTag:KETMO2.0;", 1},
      {"QORKAVREL://VersionTag:KETMO2.0;reqtype:playreal;", 0},
      {"QorKavrel:/VersionTag:KETMO2.0;", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.line), c.result) << c.line;
}

TEST_F(CmdLineParseTest, MissingHeadWritesNothingAndLogsTheLineMasked) {
  // Markers that a parse would overwrite; finding them afterwards shows that the request was not
  // touched.
  request.versionTag = "before";
  request.requestType = 0;
  EXPECT_EQ(Parse("VersionTag:DOLVEX1.0;user:TGT-secret-ticket;loginpwd:abc;camlist:c1;"), 0);
  EXPECT_EQ(request.versionTag, "before");
  EXPECT_EQ(request.requestType, 0);
  EXPECT_TRUE(request.cameras.empty());
  EXPECT_EQ(changed, 0);
  const std::string log = launchtest::LogText();
  // The failure text has to be in the log, or the two searches for secrets below would pass simply
  // because nothing was logged.
  EXPECT_NE(log.find("ParseProtocol fail Protocol head not find["), std::string::npos);
  EXPECT_EQ(log.find("TGT-secret-ticket"), std::string::npos);
  EXPECT_EQ(log.find("loginpwd:abc"), std::string::npos);
}

// The mask reads items as the parsers do: whatever a parser takes for a
// secret key, however quoted, spaced or cased, has its value hidden.
TEST_F(CmdLineParseTest, TheMaskHidesWhatTheParsersReadAsSecrets) {
  // Each value is replaced by six asterisks whatever its length, so the log does not give the
  // length away either. An empty value, or a key without a separator, stays as it is. The key
  // decides, not the text: "loginpwd:" inside the value of url or camlist is left alone. A value
  // runs to the end of its item, so in " a:b ;" the second colon and the spaces are hidden as
  // well.
  struct Case {
    const char* line;
    // An encoded semicolon ends the value in loginpwd%3Ap1%3BVersionTag, and what follows stays
    // readable. In appsecret:s5%3Bx; with its plain colon and plain semicolon, the encoded one
    // belongs to the value and is hidden with it.
    const char* masked;
  } cases[] = {
      {"QorKavrel://loginpwd:p1;VersionTag:KETMO2.0;fennowpwd:p2;FennowToken:tok3;user:u1;"
       "appsecret=s4;timesecret:s5;camlist:c1,c2",
       "QorKavrel://loginpwd:******;VersionTag:KETMO2.0;fennowpwd:******;FennowToken:******;user:******;"
       "appsecret=******;timesecret:******;camlist:c1,c2"},
      {"QorKavrel://\"loginpwd\":p1;x:1", "QorKavrel://\"loginpwd\":******;x:1"},
      {"QorKavrel://a:1; \"appsecret\" :s2", "QorKavrel://a:1; \"appsecret\" :******"},
      {"QorKavrel://time\"secret:s3;b:2", "QorKavrel://time\"secret:******;b:2"},
      {"QorKavrel://\"user\":u4", "QorKavrel://\"user\":******"},
      {"QorKavrel://\tLOGINPWD\t: a:b ;", "QorKavrel://\tLOGINPWD\t:******;"},
      {"\"C:/Kavrel/Kavrel.exe\" qorkavrel://loginpwd:p6", "\"C:/Kavrel/Kavrel.exe\" qorkavrel://loginpwd:******"},
      {"loginpwd:;a;loginpwd:\"\";b", "loginpwd:;a;loginpwd:\"\";b"},  // nothing to hide
      {"url:http://h/loginpwd:x;camlist:loginpwd:y", "url:http://h/loginpwd:x;camlist:loginpwd:y"},
      // Percent-encoded, as the parser reads it decoded; hidden where it stands.
      {"QorKavrel://loginpwd%3Ap1%3BVersionTag%3AKETMO2.0", "QorKavrel://loginpwd%3A******%3BVersionTag%3AKETMO2.0"},
      {"QorKavrel://%22loginpwd%22:p2;x:1", "QorKavrel://%22loginpwd%22:******;x:1"},
      {"QorKavrel://%6CoginPwd%3ap3", "QorKavrel://%6CoginPwd%3a******"},
      {"qorkavrel%3A%2F%2Fuser%3Au4%3Bcamlist%3Ac1", "qorkavrel%3A%2F%2Fuser%3A******%3Bcamlist%3Ac1"},
      {"QorKavrel://appsecret:s5%3Bx;b:2", "QorKavrel://appsecret:******;b:2"},
      {"QorKavrel://+fennowtoken+%3Atok%2B6", "QorKavrel://+fennowtoken+%3A******"},
      {"QorKavrel://camlist%3Ac1%3Bloginpwd", "QorKavrel://camlist%3Ac1%3Bloginpwd"},  // no value
  };
  // Apart from the hidden values the line must come back unchanged, so quotes, tabs and percent
  // codes are expected exactly as they were given.
  for (const Case& c : cases) EXPECT_EQ(CCmdLineParseMgr::MaskCmdLine(c.line), c.masked) << c.line;
}

// Follows quoted keys, one with a space before its colon, through the real logging path instead of
// calling the mask directly.
TEST_F(CmdLineParseTest, AMissingHeadLogsQuotedSecretsMasked) {
  EXPECT_EQ(Parse("VersionTag:DOLVEX1.0;\"user\":TGT-quoted;\"loginpwd\" : pw-quoted;camlist:c1;"), 0);
  const std::string log = launchtest::LogText();
  EXPECT_NE(log.find("ParseProtocol fail Protocol head not find["), std::string::npos);
  EXPECT_EQ(log.find("TGT-quoted"), std::string::npos);
  EXPECT_EQ(log.find("pw-quoted"), std::string::npos);
}

// Only a tag in the first item counts: behind wsport it is not seen and the tag is empty. Colon
// and equals sign both separate it. The case is kept and matters, so ketmo2.0 is stored as text
// but selects no parser. All rows return 1 because the head is there.
TEST_F(CmdLineParseTest, VersionTagText) {
  struct Case {
    const char* line;
    const char* tag;
    bool parserRan;  // the KETMO2.0 parser sets the web-service port
  } cases[] = {
      {"QorKavrel://VersionTag:KETMO2.0;wsport:81;", "KETMO2.0", true},
      {"QorKavrel://VersionTag=KETMO2.0;wsport:81;", "KETMO2.0", true},
      {"QorKavrel://wsport:81;VersionTag:KETMO2.0", "", false},
      {"QorKavrel://VersionTag:ketmo2.0;wsport:81;", "ketmo2.0", false},
      {"QorKavrel://wsport:81;", "", false},
      {"QorKavrel://VersionTag", "", false},
      {"QorKavrel://VersionTag:", "", false},
  };
  for (const Case& c : cases) {
    // The port is the proof that a parser ran, and it would otherwise survive from an earlier row
    // that set 81.
    launchtest::ResetLaunchPlatformData();
    EXPECT_EQ(Parse(c.line), 1) << c.line;
    // The request is not reset between rows, so an expected "" also shows that a line without a
    // usable tag overwrites the tag of the row before.
    EXPECT_EQ(request.versionTag, c.tag) << c.line;
    EXPECT_EQ(GetLaunchPlatformData().wsPort, c.parserRan ? 81 : 0) << c.line;
  }
}

// "pelmora" and "DOLVEX1.0" are one generation; under both an app type
// that differs from the last request's counts as a change.
TEST_F(CmdLineParseTest, TagChangedSequence) {
  // The steps are one sequence without a reset, and each result depends on the row above it.
  // Moving, adding or removing a step changes the expectations that follow.
  struct Step {
    const char* tag;
    const char* items;
    // With the app type at ketmo, "pelmora" gives 1 only because the type changes. DOLVEX1.0 with
    // apptype:pelmora then gives 0, since generation and type are both equal, and DOLVEX1.0
    // without a type gives 1 because the type falls back to empty.
    int changed;
  } steps[] = {
      {"KETMO2.0", "", 1},           // the first request after start
      {"KETMO2.0", "", 0},
      {"KETMO1.4EX", "", 1},
      {"DOLVEX1.0", "", 1},
      {"DOLVEX1.0", "", 0},
      {"DOLVEX1.0", "apptype:ketmo;", 1},
      {"DOLVEX1.0", "apptype:ketmo;", 0},
      {"pelmora", "", 1},            // app type becomes "pelmora"
      {"pelmora", "", 0},
      {"DOLVEX1.0", "apptype:pelmora;", 0},
      {"DOLVEX1.0", "", 1},
      {"KETMO2.0", "", 1},
      {"unknown", "", 1},
      {"unknown", "", 0},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(ParseTag(s.tag, s.items), 1);
    EXPECT_EQ(changed, s.changed) << s.tag << " " << s.items;
  }
  // A tag without a parser is still remembered, which is why its second appearance counted as no
  // change.
  EXPECT_EQ(GetPreviousVersionTag(), "unknown");
}

// The gateway tag is not stored under its own name. It is kept as DOLVEX1.0, and the app type is
// what still tells the two apart.
TEST_F(CmdLineParseTest, GatewayTagReadsAsTheDolvexGeneration) {
  ParseTag("pelmora", "");
  const LAUNCH_PLATFORM_DATA data = GetLaunchPlatformData();
  EXPECT_EQ(data.previousVersionTag, "DOLVEX1.0");
  EXPECT_EQ(data.appType, "pelmora");
  ParseTag("KETMO2.0", "");
  // The app type belongs to one request and is emptied by the next, unlike addresses and ports,
  // which carry over.
  EXPECT_EQ(GetLaunchPlatformData().appType, "");
}

TEST_F(CmdLineParseTest, QuotedAndPaddedItems) {
  // Quotes and the spaces inside them are dropped from key and value, and case is ignored in both,
  // so " Reqtype " with "  PlayBack " works like reqtype:playback.
  ParseTag("KETMO2.0", "\" Reqtype \":\"  PlayBack \";camlist:c1;");
  EXPECT_EQ(request.requestType, LAUNCH_REQ_PLAYBACK);
  ASSERT_EQ(request.cameras.size(), 1u);
  EXPECT_EQ(request.cameras[0].requestType, LAUNCH_REQ_PLAYBACK);
}

// The jexlo address and port are copied into the camera entries, while the storage, web service,
// archive, user and analysis values go to the shared data.
TEST_F(CmdLineParseTest, Ketmo20KeyTable) {
  ASSERT_EQ(ParseTag("KETMO2.0",
                     "reqtype:PlayReal;clear:2;wndcount:4;jexloip:10.0.0.1;jexloport:8080;fennowip:10.0.0.2;"
                     "fennowport:81;fennowuser:fu;fennowpwd:fp;wsip:10.0.0.3;wsport:82;archivecode:ar;user:u1;"
                     "platformdata:pd;ivaip:10.0.0.4;ivaport:83;camlist:c1,c2_5@x"),
            1);
  EXPECT_EQ(request.requestType, LAUNCH_REQ_PLAYREAL);
  EXPECT_EQ(request.clear, 2);
  EXPECT_EQ(request.windowCount, 4);
  ASSERT_EQ(request.cameras.size(), 2u);
  // The second entry is checked to show that the address and request type reach more than the
  // first camera of the list.
  const LAUNCH_CAMERA_INFO& second = request.cameras[1];
  EXPECT_EQ(second.requestType, LAUNCH_REQ_PLAYREAL);
  EXPECT_STREQ(second.camera.indexCode, "c2_5@x");  // no special characters under this tag
  EXPECT_STREQ(second.camera.platformAddress, "10.0.0.1");
  EXPECT_EQ(second.camera.platformPort, 8080);
  // Under this tag the user is only a shared value; DOLVEX1.0 also hands it to each camera as its
  // ticket.
  EXPECT_STREQ(second.camera.ticket, "");
  const LAUNCH_PLATFORM_DATA data = GetLaunchPlatformData();
  EXPECT_STREQ(data.storageAddress, "10.0.0.2");
  EXPECT_EQ(data.storagePort, 81);
  EXPECT_STREQ(data.storageUser, "fu");
  EXPECT_STREQ(data.storagePassword, "fp");
  EXPECT_STREQ(data.wsAddress, "10.0.0.3");
  EXPECT_EQ(data.wsPort, 82);
  EXPECT_STREQ(data.archiveCode, "ar");
  EXPECT_STREQ(data.platformUser, "u1");
  EXPECT_STREQ(data.platformData, "pd");
  EXPECT_EQ(data.analysisToolAddress, "10.0.0.4");
  EXPECT_EQ(data.analysisToolPort, 83);
}

TEST_F(CmdLineParseTest, Ketmo20PlaybackEntriesAndUnknownWords) {
  // Under playback an entry is split at its underscores into code, begin and end: a_100_200 is
  // camera a from 100 to 200, and b has no times.
  ParseTag("KETMO2.0", "reqtype:playback;camlist:a_100_200,b,c_7");
  ASSERT_EQ(request.cameras.size(), 3u);
  EXPECT_STREQ(request.cameras[0].camera.indexCode, "a");
  EXPECT_EQ(request.cameras[0].timeSpan.begin, 100);
  EXPECT_STREQ(request.cameras[1].camera.indexCode, "b");
  // The entry is appended all the same, so the list keeps its three places and the last one
  // repeats the code of the entry before it.
  EXPECT_STREQ(request.cameras[2].camera.indexCode, "b");  // a single '_' sets nothing

  // An unknown word keeps the previous request's type; the entries keep 5.
  request.cameras.clear();
  // Only the cameras were cleared, so the request still holds the playback type of the first line.
  // Request and entries end up with different types here.
  ParseTag("KETMO2.0", "reqtype:alternation;camlist:a_1_2");
  EXPECT_EQ(request.requestType, LAUNCH_REQ_PLAYBACK);
  ASSERT_EQ(request.cameras.size(), 1u);
  EXPECT_EQ(request.cameras[0].requestType, LAUNCH_REQ_CAMERA_LIST_PAGE);
}

TEST_F(CmdLineParseTest, Ketmo14ExParsesLikeKetmo20) {
  const std::string items = "reqtype:playback;jexloip:1.2.3.4;jexloport:9;wsip:w;camlist:a_1_2,b";
  ParseTag("KETMO2.0", items);
  // Both results are copied before the reset, as the second parse writes to the same request and
  // the same shared data.
  const LAUNCH_REQUEST_INFO ketmo = request;
  const LAUNCH_PLATFORM_DATA ketmoData = GetLaunchPlatformData();
  request = LAUNCH_REQUEST_INFO{};
  launchtest::ResetLaunchPlatformData();
  ParseTag("KETMO1.4EX", items);
  EXPECT_EQ(request.requestType, ketmo.requestType);
  ASSERT_EQ(request.cameras.size(), ketmo.cameras.size());
  for (size_t i = 0; i < ketmo.cameras.size(); ++i) {
    // Compares raw bytes, so the unused space behind the end of each string must match as well,
    // not just the visible text.
    EXPECT_EQ(std::memcmp(&request.cameras[i].camera, &ketmo.cameras[i].camera, sizeof(TASK_BEGIN_INFO)), 0);
    EXPECT_EQ(request.cameras[i].timeSpan.end, ketmo.cameras[i].timeSpan.end);
  }
  EXPECT_STREQ(GetLaunchPlatformData().wsAddress, ketmoData.wsAddress);
  // Equal results cannot show which branch was taken; this log text does.
  EXPECT_NE(launchtest::LogText().find("Parse ketmo 1.4 EX version"), std::string::npos);
}

// The platform address and port checks of every platform tag: a refused
// item stops the parse at once, keeps what earlier items wrote and appends
// no camera; an absent item is no refusal.
TEST_F(CmdLineParseTest, AddressAndPortRefusals) {
  struct Case {
    const char* tag;
    const char* items;
    // An empty text doubles as the mark of a row that must succeed.
    const char* logText;  // empty: the parse succeeds
  } cases[] = {
      {"KETMO2.0", "camlist:c1;wsport:5;jexloip:;wsport:6", "ParseCommandLineKETMO2_0 jexloip not find"},
      {"KETMO2.0", "camlist:c1;wsport:5;jexloport:0;wsport:6", "ParseCommandLineKETMO2_0 jexloport not find"},
      {"KETMO1.4EX", "camlist:c1;wsport:5;jexloport:-3;wsport:6", "ParseCommandLineKETMO2_0 jexloport not find"},
      {"RAVUN1.0", "camlist:c1;wsport:5;jexloip:\"\";wsport:6", "ParseCommandLineRAVUN1_0 jexloip not find"},
      {"RAVUN1.0", "camlist:c1;wsport:5;jexloport:x;wsport:6", "ParseCommandLineRAVUN1_0 jexloport not find"},
      {"KETMO1.X", "camindexcode:c1;wembarip: ;wsport:6", "ParseCommandLineKETMO1_X wembarip not find"},
      {"KETMO1.X", "camindexcode:c1;wembarport:0;wsport:6", "ParseCommandLineKETMO1_X wembarport not find"},
      {"DOLVEX1.0", "camlist:c1;jexloip:;wsport:6", "ParseCommandLineDOLVEX1_0 jexloip not find"},
      {"DOLVEX1.0", "camlist:c1;jexloport:0", "ParseCommandLineDOLVEX1_0 jexloport not find"},
      {"KETMO2.0", "camlist:c1;wsport:5", ""},
      {"KETMO1.X", "camindexcode:c1", ""},
      {"DOLVEX1.0", "camlist:c1;wsport:5", ""},
  };
  // The parsers are called directly, because ParseCmdLine returns 1 even when the selected parser
  // refuses an item.
  CCmdLineParseMgr* parser = CCmdLineParseMgr::GetInstance();
  for (const Case& c : cases) {
    // Old ports would spoil the check for 6, and old cameras would spoil the count below.
    launchtest::ResetLaunchPlatformData();
    request.cameras.clear();
    // The parsers take the line without its protocol head but with the tag still in front.
    const std::string body = std::string("VersionTag:") + c.tag + ";" + c.items;
    int result = 0;
    // The rfind at position 0 is a prefix test. KETMO1.4EX goes to the KETMO2.0 parser, whose name
    // then appears in its refusal text.
    if (std::string(c.tag).rfind("KETMO2", 0) == 0 || std::string(c.tag) == "KETMO1.4EX")
      result = parser->ParseCommandLineKETMO2_0(body, &request);
    else if (std::string(c.tag) == "RAVUN1.0")
      result = parser->ParseCommandLineRAVUN1_0(body, &request);
    else if (std::string(c.tag) == "KETMO1.X")
      result = parser->ParseCommandLineKETMO1_X(body, &request);
    else
      result = parser->ParseCommandLineDOLVEX1_0(body, &request);
    const bool refused = *c.logText != '\0';
    EXPECT_EQ(result, refused ? 0 : 1) << c.tag << " " << c.items;
    // In the refused rows the camera list stands in front of the bad item and still yields no
    // entry, so entries must not be appended while the items are being read.
    EXPECT_EQ(request.cameras.size(), refused ? 0u : 1u) << c.items;
    if (refused) {
      EXPECT_NE(launchtest::LogText().find(c.logText), std::string::npos) << c.logText;
      // Items after the refused one are not read.
      EXPECT_NE(GetLaunchPlatformData().wsPort, 6) << c.items;
    } else {
      // An address that was never given is accepted and stays empty, whereas one that is present
      // but empty is refused.
      EXPECT_STREQ(request.cameras[0].camera.platformAddress, "");
      EXPECT_EQ(request.cameras[0].camera.platformPort, 0);
    }
  }
  // ParseProtocol reports the head, not the parser's refusal.
  request.cameras.clear();
  // The same refusal seen through the full path: the result is 1 for the head, and the empty
  // camera list is the only sign in the request that the parser stopped.
  EXPECT_EQ(ParseTag("KETMO2.0", "jexloip:;camlist:c1"), 1);
  EXPECT_TRUE(request.cameras.empty());
}

TEST_F(CmdLineParseTest, Ravun10KeyTable) {
  // This tag knows fewer keys: platformdata and fennowip are passed over without an error. It also
  // does not split camera entries, so a_1 and b@2 are whole index codes.
  ParseTag("RAVUN1.0", "platformdata:ignored;fennowip:ignored;wsip:w;wsport:7;user:u;camlist:a_1,b@2");
  LAUNCH_PLATFORM_DATA data = GetLaunchPlatformData();
  EXPECT_STREQ(data.platformData, "");
  EXPECT_STREQ(data.storageAddress, "");
  EXPECT_STREQ(data.wsAddress, "w");
  EXPECT_EQ(data.wsPort, 7);
  EXPECT_STREQ(data.platformUser, "u");
  ASSERT_EQ(request.cameras.size(), 2u);
  EXPECT_STREQ(request.cameras[0].camera.indexCode, "a_1");
  EXPECT_STREQ(request.cameras[1].camera.indexCode, "b@2");
  EXPECT_NE(launchtest::LogText().find("ParseCommandLineRAVUN1_0 camlist a_1,b@2"), std::string::npos);

  // The key this parser matches is spelled platfromdata. The usual spelling left the field empty
  // above, so the two cannot be exchanged.
  ParseTag("RAVUN1.0", "platfromdata:set");
  EXPECT_STREQ(GetLaunchPlatformData().platformData, "set");
}

TEST_F(CmdLineParseTest, Ravun10GridTrack) {
  // The one word carries two values, the grid-track type and the window count 9.
  ParseTag("RAVUN1.0", "reqtype:playrealgridtrack9;camlist:a,b,c,d");
  EXPECT_EQ(request.requestType, LAUNCH_REQ_PLAYREAL_GRIDTRACK);
  EXPECT_EQ(request.windowCount, 9);
  ASSERT_EQ(request.cameras.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    // The cell is the entry's position in the list, counted from 0.
    EXPECT_EQ(request.cameras[i].cell, i);
    EXPECT_EQ(request.cameras[i].requestType, LAUNCH_REQ_PLAYREAL_GRIDTRACK);
  }
  request.cameras.clear();
  // A wndcount behind the word replaces the 9 that came with it.
  ParseTag("RAVUN1.0", "reqtype:playbackgridtrack9;wndcount:4;camlist:a");
  EXPECT_EQ(request.requestType, LAUNCH_REQ_PLAYBACK_GRIDTRACK);
  EXPECT_EQ(request.windowCount, 4);
  // An unknown word leaves the type, and the entries take the request's.
  request.cameras.clear();
  // In contrast to KETMO2.0, where entries under an unknown word get a type of their own, they
  // follow the request here. The request in turn still has the type of the line before.
  ParseTag("RAVUN1.0", "reqtype:snap;camlist:a");
  EXPECT_EQ(request.requestType, LAUNCH_REQ_PLAYBACK_GRIDTRACK);
  EXPECT_EQ(request.cameras[0].requestType, LAUNCH_REQ_PLAYBACK_GRIDTRACK);
}

TEST_F(CmdLineParseTest, Ketmo1XKeyTable) {
  // A starting value other than -1, so that the check below shows the parser resets the count and
  // does not merely ignore wndcount:9.
  request.windowCount = 4;
  const std::string longName(300, 'n');
  // This generation has its own names for the address, the port and the camera list. The clear
  // item is given as well and must have no effect.
  ASSERT_EQ(ParseTag("KETMO1.X", "reqtype:playback;wembarip:10.1.1.1;wembarport:7100;camname:" + longName +
                                     ";decodertag:vendora;wndcount:9;clear:1;camindexcode:a,b_1_2"),
            1);
  EXPECT_EQ(request.requestType, LAUNCH_REQ_PLAYBACK);
  EXPECT_EQ(request.windowCount, -1);  // no window-count key under this tag
  EXPECT_EQ(request.clear, 0);
  ASSERT_EQ(request.cameras.size(), 2u);
  // Name and decoder tag are given once per line and copied into each camera of the list.
  for (const LAUNCH_CAMERA_INFO& entry : request.cameras) {
    EXPECT_EQ(entry.camera.valid, 1);
    // The 300 letters are cut to 127, which leaves room for the terminating zero.
    EXPECT_EQ(std::string(entry.camera.cameraName), std::string(127, 'n'));
    EXPECT_STREQ(entry.camera.decoderTag, "vendora");
    EXPECT_STREQ(entry.camera.platformAddress, "10.1.1.1");
    EXPECT_EQ(entry.camera.platformPort, 7100);
  }
  // Underscores do not separate times under this tag, so the whole text is the code and the begin
  // time stays 0.
  EXPECT_STREQ(request.cameras[1].camera.indexCode, "b_1_2");
  EXPECT_EQ(request.cameras[1].timeSpan.begin, 0);
}

// The richest key table. Window settings go to the request, connection and login values are copied
// into each camera, and the user is stored twice, as the cameras' ticket and as the shared
// platform user.
TEST_F(CmdLineParseTest, Dolvex10KeyTable) {
  ASSERT_EQ(ParseTag("DOLVEX1.0",
                     "reqtype:playreal;easymode:1;clear:3;wndcount:4;wndselect:2;interval:30;auto:0;"
                     "jexloip:10.2.2.2;jexloport:443;httpsflag:1;user:TGT-1;loginname:admin;"
                     "impact:1;gridtrack:0;apptype:ketmo;platformdata:pd;camlist:c1@extra,c2_3"),
            1);
  EXPECT_EQ(request.requestType, LAUNCH_REQ_PLAYREAL);
  EXPECT_EQ(request.easyMode, 1);
  EXPECT_EQ(request.clear, 3);
  EXPECT_EQ(request.windowCount, 4);
  EXPECT_EQ(request.windowSelect, 2);
  EXPECT_EQ(request.interval, 30);
  EXPECT_EQ(request.autoFlag, 0);
  ASSERT_EQ(request.cameras.size(), 2u);
  for (const LAUNCH_CAMERA_INFO& entry : request.cameras) {
    EXPECT_STREQ(entry.camera.platformAddress, "10.2.2.2");
    EXPECT_EQ(entry.camera.platformPort, 443);
    EXPECT_EQ(entry.camera.httpsFlag, 1);
    EXPECT_STREQ(entry.camera.ticket, "TGT-1");
    EXPECT_STREQ(entry.camera.loginName, "admin");
    EXPECT_EQ(entry.camera.impactFlag, 1);
    // Given as 0 because an absent gridtrack item leaves 1, so the check shows that the item was
    // read.
    EXPECT_EQ(entry.camera.gridTrackFlag, 0);
    EXPECT_EQ(entry.camera.gatewayFlag, 0);
  }
  // Text behind the @ belongs to its own entry, and a number behind an underscore becomes the
  // entry number: c2_3 is code c2 with number 3.
  EXPECT_STREQ(request.cameras[0].camera.entryExtra, "extra");
  EXPECT_STREQ(request.cameras[1].camera.indexCode, "c2");
  EXPECT_EQ(request.cameras[1].camera.entryNumber, 3);
  EXPECT_STREQ(request.cameras[1].camera.entryExtra, "");  // one camera's only
  const LAUNCH_PLATFORM_DATA data = GetLaunchPlatformData();
  EXPECT_STREQ(data.platformUser, "TGT-1");
  EXPECT_EQ(data.appType, "ketmo");
  EXPECT_STREQ(data.platformData, "pd");
  EXPECT_NE(launchtest::LogText().find("ParseCommandLineDOLVEX1_0 camlist c1@extra,c2_3"), std::string::npos);
}

// Shows how lenient the flags are with odd text and what an absent item leaves behind. The word
// snap selects the alternation type under this tag.
TEST_F(CmdLineParseTest, Dolvex10FlagsAndWords) {
  struct Case {
    const char* items;
    int32_t type;
    int32_t entryType;  // 5 while the request names no type
    // Set only by the number 1: "01" counts as 1, while "2" gives 0.
    uint8_t easyMode;
    // On unless the value is zero, so "no" leaves it at 1 and " 0 ", spaces included, switches it
    // off.
    uint8_t autoFlag;
    // Leading digits decide: "1x" is read as 1. A number other than 1, such as 2, gives 0.
    int32_t https;
    // Not reduced to 0 or 1; a 5 is passed on as 5, and the absent item gives 0.
    int32_t impact;
    // Also passed on as a number, even -1, but the absent item gives 1.
    int32_t gridTrack;
  } cases[] = {
      {"reqtype:snap;camlist:c", LAUNCH_REQ_ALTERNATION, LAUNCH_REQ_ALTERNATION, 0, 1, 0, 0, 1},
      {"reqtype:PlayBackGridTrack9;camlist:c", LAUNCH_REQ_PLAYBACK_GRIDTRACK, LAUNCH_REQ_PLAYBACK_GRIDTRACK, 0, 1, 0,
       0, 1},
      {"easymode:2;auto:no;httpsflag:2;camlist:c", LAUNCH_REQ_PLAYREAL, 5, 0, 1, 0, 0, 1},
      {"easymode:01;auto: 0 ;httpsflag:1x;impact:5;gridtrack:-1;camlist:c", LAUNCH_REQ_PLAYREAL, 5, 1, 0, 1, 5, -1},
  };
  for (const Case& c : cases) {
    // A new request for each row, because a line without reqtype keeps whatever type the struct
    // already has.
    request = LAUNCH_REQUEST_INFO{};
    ParseTag("DOLVEX1.0", c.items);
    EXPECT_EQ(request.requestType, c.type) << c.items;
    EXPECT_EQ(request.easyMode, c.easyMode) << c.items;
    EXPECT_EQ(request.autoFlag, c.autoFlag) << c.items;
    // Stops the test here if the entry is missing, since the lines below index into the list.
    ASSERT_EQ(request.cameras.size(), 1u);
    EXPECT_EQ(request.cameras[0].requestType, c.entryType) << c.items;
    EXPECT_EQ(request.cameras[0].camera.httpsFlag, c.https) << c.items;
    EXPECT_EQ(request.cameras[0].camera.impactFlag, c.impact) << c.items;
    EXPECT_EQ(request.cameras[0].camera.gridTrackFlag, c.gridTrack) << c.items;
  }
}

// A host window that names no window is logged and kept all the same.
TEST_F(CmdLineParseTest, Dolvex10HostWindowIsKept) {
  ParseTag("DOLVEX1.0", "parentwnd:0;");
  EXPECT_EQ(GetLaunchPlatformData().hostWindow, 0u);
  EXPECT_NE(launchtest::LogText().find("hWnd[0]"), std::string::npos);
  ParseTag("DOLVEX1.0", "parentwnd:66048;");
  EXPECT_EQ(GetLaunchPlatformData().hostWindow, 66048u);
  EXPECT_NE(launchtest::LogText().find("hWnd[66048]"), std::string::npos);

  // The third part needs a handle that really names a window, so the test registers a class and
  // creates a window of its own; the class must exist before the window can be created.
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "LaunchHostTest";
  ASSERT_NE(RegisterClassA(&wc), 0);
  const HWND host = CreateWindowExA(0, "LaunchHostTest", "host", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
  ASSERT_NE(host, 0u);
  // The handle travels as a decimal number, the same form as 66048 above.
  ParseTag("DOLVEX1.0", "parentwnd:" + std::to_string(host) + ";");
  EXPECT_EQ(GetLaunchPlatformData().hostWindow, host);
  // The log line is written only for handles that name no window, so it must be absent while this
  // window exists. That is why the window is destroyed last.
  EXPECT_EQ(launchtest::LogText().find("hWnd[" + std::to_string(host) + "]"), std::string::npos);
  DestroyWindow(host);
}

// Values of one request stay visible after a later request of another tag
// that does not set them.
TEST_F(CmdLineParseTest, PlatformValuesCarryOver) {
  // The storage address is a key of KETMO2.0 and not touched by the second line, so it has to be
  // visible after both.
  ParseTag("KETMO2.0", "fennowip:1.1.1.1;wsport:5");
  ParseTag("DOLVEX1.0", "wsport:9");
  const LAUNCH_PLATFORM_DATA data = GetLaunchPlatformData();
  EXPECT_STREQ(data.storageAddress, "1.1.1.1");
  EXPECT_EQ(data.wsPort, 5);  // not a key of "DOLVEX1.0"
}

TEST_F(CmdLineParseTest, OverlongValuesAreCutAtTheirFields) {
  // Longer than every field checked here, the largest of which holds 511 characters.
  const std::string big(5000, 'x');
  ParseTag("DOLVEX1.0", "jexloip:" + big + ";user:" + big + ";loginname:" + big + ";platformdata:" + big +
                            ";camlist:" + big + "@" + big);
  ASSERT_EQ(request.cameras.size(), 1u);
  const TASK_BEGIN_INFO& camera = request.cameras[0].camera;
  // Each limit is the field size less one for the terminating zero. Fifteen characters are just
  // enough for the longest dotted IPv4 address, such as 255.255.255.255.
  EXPECT_EQ(std::string(camera.platformAddress), std::string(15, 'x'));
  EXPECT_EQ(std::string(camera.ticket), std::string(127, 'x'));
  EXPECT_EQ(std::string(camera.loginName), std::string(127, 'x'));
  EXPECT_EQ(std::string(camera.indexCode), std::string(31, 'x'));
  EXPECT_EQ(std::string(camera.entryExtra), std::string(511, 'x'));
  const LAUNCH_PLATFORM_DATA data = GetLaunchPlatformData();
  // The same user text is cut separately for the ticket and for this shared field, and both happen
  // to hold 127 characters.
  EXPECT_EQ(std::string(data.platformUser), std::string(127, 'x'));
  EXPECT_EQ(std::string(data.platformData), std::string(511, 'x'));
}

// The play-task thread reads the launch values while the user-interface
// thread parses the next request: a reader always sees one request's values.
TEST_F(CmdLineParseTest, ReadersSeeWholeRequests) {
  // Atomic because the main thread writes it while the reader polls it.
  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (!done) {
      // One call returns a copy of all values, so address and port come from the same moment.
      // Fetching them with two calls could mix two requests even if each call were consistent.
      const LAUNCH_PLATFORM_DATA data = GetLaunchPlatformData();
      const std::string address = data.wsAddress;
      // Until the first parse has finished the address is empty and there is no pair to compare.
      if (!address.empty()) {
        ASSERT_EQ(address, "10.0.0." + std::to_string(data.wsPort));
      }
    }
  });
  for (int i = 1; i < 300; ++i) {
    LAUNCH_REQUEST_INFO next;
    int flag = 0;
    // Runs through 1 to 7 and starts over: i = 6 gives 7 and i = 7 gives 1. Neighbouring requests
    // therefore always differ, which a mixed read needs in order to show.
    const std::string n = std::to_string(i % 7 + 1);
    CCmdLineParseMgr::GetInstance()->ParseCmdLine(
        "QorKavrel://VersionTag:KETMO2.0;wsip:10.0.0." + n + ";wsport:" + n + ";", &next, &flag);
  }
  // Has to come before the join, or the reader would loop forever and the join would never return.
  done = true;
  reader.join();
}
