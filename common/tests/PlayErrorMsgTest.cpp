// The play error texts.
#include <gtest/gtest.h>

#include <string>

#include "codepage/codepage.h"
#include "common/PlayErrorMsg.h"

namespace {

// Takes and returns UTF-8, converting to GBK and back around the call; for an unknown code the
// fallback comes back.
std::string Lookup(int code, const std::string& fallback = "default") {
  std::string text = codepage::Utf8ToGbk(fallback);
  GetPlayErrorMsg(code, text);
  return codepage::GbkToUtf8(text);
}

TEST(PlayErrorMsg, TheTableHoldsExactlyItsRows) {
  EXPECT_EQ(Lookup(0), "操作成功");
  // The lookup above has filled the map by now, even when this test runs alone. The three groups
  // add 31, 50 and 41 rows.
  EXPECT_EQ(g_mapPlayErrorMsg.size(), 122u);
  // The codes that are left out of the families.
  for (int code : {12002, 12005, 13001, 13005, 13109, 1000, 1017, 1209, 1414, 2110, 2212, 2505, 402, 1, -2}) {
    std::string text = "x";
    EXPECT_EQ(GetPlayErrorMsg(code, text), 0) << code;
    EXPECT_EQ(text, "x");
  }
}

// Several rows come from a series, such as 1405, 1412, 1606 and 1903, so a shifted item shows up
// here.
TEST(PlayErrorMsg, TextsOfTellingRows) {
  struct Row {
    int code;
    const char* text;
  } rows[] = {
      {-1, "操作失败"},
      {12007, "开始播放失败"},
      {13110, "无录像文件"},
      {13111, "获取回放参数失败，请确认已配置录像计划"},
      {401, "联网网关请求失败"},
      {1009, "联网网关内部错误，请重启联网网关"},
      {1207, "联网网关岚拓协议，创建监听socket失败（7100"},
      {1405, "联网网关从cms获取所有的DRUMTAL信息失败"},
      {1412, "联网网关从cms获取所有的监控点信息失败"},
      {1606, "联网网关插入任务到dqvp队列失败"},
      {1903, "联网网关查询点播url，该文件在对应文件列表中不存在"},
      {2503, "联网网关向media注册未成功"},
      {2701, "联网网关命令响应超时"},
  };
  for (const Row& r : rows) EXPECT_EQ(Lookup(r.code), r.text) << r.code;
  // The first and last code of the range share one text.
  EXPECT_EQ(Lookup(1001), Lookup(1016));
}

TEST(PlayErrorMsg, AnUnknownCodeKeepsTheCallersDefault) {
  EXPECT_EQ(Lookup(12005, "开始播放失败！"), "开始播放失败！");
  // A known code replaces the default, which differs only by its closing mark.
  EXPECT_EQ(Lookup(12007, "开始播放失败！"), "开始播放失败");
  std::string text;
  EXPECT_EQ(GetPlayErrorMsg(13110, text), 1);
  EXPECT_EQ(text, codepage::Utf8ToGbk("无录像文件"));  // held as GBK
}

}  // namespace
