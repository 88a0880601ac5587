/*
 * Tables of launch-line text fix how the parsing helpers read it, from key and value splitting and
 * number reading up to whole items and camera entries. ApplyCameraEntry reads one entry into a
 * working camera; AppendCameraEntries runs a list through one such camera and adds the results to
 * a request. That shared working camera is why values can pass from one entry to the next.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/CmdLineSyntax.h"

// The first colon splits, so "time:2019:01" gives "time" and "2019:01". Quotes are dropped
// wherever they stand, and the spaces just inside them go too. An empty key or value still counts
// as a split and returns 1.
TEST(CmdLineSyntax, SplitKeyValue) {
  struct Case {
    const char* item;
    int result;
    const char* key;
    const char* value;
  } cases[] = {
      {"reqtype:playreal", 1, "reqtype", "playreal"},
      {" \" Reqtype \" : \" PlayBack \" ", 1, "Reqtype", "PlayBack"},
      {"time:2019:01", 1, "time", "2019:01"},
      {"a\"b:c\"d\"", 1, "ab", "cd"},
      {"novalue", 0, "", ""},
      {":orphan", 1, "", "orphan"},
      {"key:", 1, "key", ""},
  };
  for (const Case& c : cases) {
    // Filled beforehand so the "novalue" row proves that a failed split also empties both outputs.
    std::string key = "old", value = "old";
    EXPECT_EQ(SplitKeyValue(c.item, key, value), c.result) << c.item;
    EXPECT_EQ(key, c.key) << c.item;
    EXPECT_EQ(value, c.value) << c.item;
  }
}

TEST(CmdLineSyntax, SplitTextKeepsInnerEmptyPiecesOnly) {
  struct Case {
    const char* text;
    std::vector<std::string> pieces;
  } cases[] = {
      {"a,,b", {"a", "", "b"}},
      {"a,b,", {"a", "b"}},
      {"", {}},
      {",", {""}},
      {",,a", {"", "", "a"}},
  };
  for (const Case& c : cases) {
    // SplitText has to append: if it cleared the vector, the erase below would take away a real
    // piece.
    std::vector<std::string> pieces{"before"};
    SplitText(c.text, ',', pieces);
    pieces.erase(pieces.begin());
    EXPECT_EQ(pieces, c.pieces) << c.text;
  }
}

// Reading stops at the first character that cannot continue the number, so "1.5" gives 1. Values
// out of range stop at the int limits, where atoi itself has no defined result.
TEST(CmdLineSyntax, NumbersReadLikeAtoi) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"42", 42},     {"  -7x", -7}, {"+3", 3},          {"abc", 0},
      {"", 0},        {"1.5", 1},    {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
      {"2147483647", INT_MAX},       {"-2147483648", INT_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(LaunchAtoi(c.text), c.value) << c.text;
}

// "junk" has no colon and ":x" no key, so six pieces leave three items. Values keep their case, as
// "A,b" shows.
TEST(CmdLineSyntax, ItemsLowerCaseKeysAndSkipItemsWithoutKey) {
  const auto items = ReadLaunchItems("VersionTag:KETMO2.0;;CamList:A,b;junk;:x;WndCount:4");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].key, "versiontag");
  EXPECT_EQ(items[1].key, "camlist");
  EXPECT_EQ(items[1].value, "A,b");
  EXPECT_EQ(items[2].key, "wndcount");
  EXPECT_TRUE(IsCStringEqual("KETMO2.0", "KETMO2.0"));
  EXPECT_FALSE(IsCStringEqual("KETMO2.0", "ketmo2.0"));
  EXPECT_FALSE(IsCStringEqual("x", nullptr));
}

// The full entry syntax, one entry applied to a fresh working camera.
TEST(CmdLineSyntax, FullCameraEntryForms) {
  // The type decides how the tail is read. Types 0 and 6 need two numbers for a time span;
  // "cam1_99" has one, so even the code stays unset. Types 1 and 4 take one number, with 0 leaving
  // the initial -1, while type 7 drops it.
  struct Case {
    const char* entry;
    int32_t type;
    const char* code;
    const char* subCode;
    const char* extra;
    int32_t number;
    int64_t begin;
    // Held to the 32-bit limit although the field is wider: 99999999999 becomes INT_MAX.
    int64_t end;
  } cases[] = {
      {"cam1_100_200", 0, "cam1", "", "", -1, 100, 200},
      {"cam1_100_200", 6, "cam1", "", "", -1, 100, 200},
      {"cam1_-5_99999999999", 0, "cam1", "", "", -1, -5, INT_MAX},
      {"cam1_99", 0, "", "", "", -1, 0, 0},
      {"cam1_0", 1, "cam1", "", "", -1, 0, 0},
      {"cam1_2", 1, "cam1", "", "", 2, 0, 0},
      {"cam1_2", 4, "cam1", "", "", 2, 0, 0},
      {"cam1_2", 7, "cam1", "", "", -1, 0, 0},
      {"cam1/7@x", 1, "cam1", "7", "x", -1, 0, 0},
      {"cam1/7@x@y", 4, "cam1", "7", "x@y", -1, 0, 0},
      {"cam1/7", 0, "cam1", "", "", -1, 0, 0},
      {"cam1_3/7", 1, "cam1", "", "", 3, 0, 0},
      {"@only", 1, "", "", "only", -1, 0, 0},
      {"", 1, "", "", "", -1, 0, 0},
      {"0123456789012345678901234567890123456789", 1, "0123456789012345678901234567890", "", "", -1, 0, 0},
  };
  for (const Case& c : cases) {
    LAUNCH_CAMERA_INFO work;
    ApplyCameraEntry(c.entry, c.type, CameraEntrySyntax::Full, work);
    EXPECT_STREQ(work.camera.indexCode, c.code) << c.entry << " type " << c.type;
    EXPECT_STREQ(work.camera.entrySubCode, c.subCode) << c.entry;
    EXPECT_STREQ(work.camera.entryExtra, c.extra) << c.entry;
    EXPECT_EQ(work.camera.entryNumber, c.number) << c.entry;
    EXPECT_EQ(work.timeSpan.begin, c.begin) << c.entry;
    EXPECT_EQ(work.timeSpan.end, c.end) << c.entry;
  }
}

TEST(CmdLineSyntax, OverlongExtraAndSubCodeStayInTheirFields) {
  LAUNCH_CAMERA_INFO work;
  const std::string entry = "c/" + std::string(100, 's') + "@" + std::string(2000, 'e');
  ApplyCameraEntry(entry, 1, CameraEntrySyntax::Full, work);
  EXPECT_EQ(std::string(work.camera.entrySubCode), std::string(31, 's'));
  EXPECT_EQ(std::string(work.camera.entryExtra), std::string(511, 'e'));
}

TEST(CmdLineSyntax, EntriesRepeatWhatTheyDoNotSet) {
  LAUNCH_REQUEST_INFO request;
  request.requestType = LAUNCH_REQ_PLAYREAL;
  LAUNCH_CAMERA_INFO work;
  AppendCameraEntries("c1@extra,c2_3,c3", CameraEntrySyntax::Full, work, request);
  ASSERT_EQ(request.cameras.size(), 3u);
  EXPECT_STREQ(request.cameras[0].camera.entryExtra, "extra");
  EXPECT_STREQ(request.cameras[1].camera.indexCode, "c2");
  EXPECT_EQ(request.cameras[1].camera.entryNumber, 3);
  EXPECT_STREQ(request.cameras[1].camera.entryExtra, "");  // one camera's only
  // c3 brings no number of its own and repeats the 3 of "c2_3".
  EXPECT_EQ(request.cameras[2].camera.entryNumber, 3);
  EXPECT_EQ(request.cameras[2].cell, -1);

  LAUNCH_REQUEST_INFO playback;
  playback.requestType = LAUNCH_REQ_PLAYBACK;
  LAUNCH_CAMERA_INFO range;
  AppendCameraEntries("cam1_100_200,cam2_99", CameraEntrySyntax::Full, range, playback);
  ASSERT_EQ(playback.cameras.size(), 2u);
  // "cam2_99" is no full span, so it changes nothing and the second camera is cam1 again, still
  // from 100 to 200.
  EXPECT_STREQ(playback.cameras[1].camera.indexCode, "cam1");
  EXPECT_EQ(playback.cameras[1].timeSpan.end, 200);
}

// An empty entry keeps its place: it takes cell 1 with an empty code, so b lands in cell 2.
TEST(CmdLineSyntax, GridTrackEntriesAreNumbered) {
  LAUNCH_REQUEST_INFO request;
  request.requestType = LAUNCH_REQ_PLAYBACK_GRIDTRACK;
  LAUNCH_CAMERA_INFO work;
  AppendCameraEntries("a,,b", CameraEntrySyntax::Whole, work, request);
  ASSERT_EQ(request.cameras.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(request.cameras[i].cell, i);
  EXPECT_STREQ(request.cameras[1].camera.indexCode, "");
  EXPECT_STREQ(request.cameras[2].camera.indexCode, "b");
}
