// The error-text table from real files, and the access-gateway login texts
// a talk session reports with and without the table.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "CErrorCodeToString.h"
#include "CTalkManage.h"
#include "codepage/codepage.h"
#include "testbed/AccessGatewayServer.h"

namespace fs = std::filesystem;

// Gives each test a temporary folder for its XML files. The table is reached through Instance()
// and outlives a test, so a test calls LoadFrom before it looks anything up.
class ErrorTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/errortext-XXXXXX";
    // The closing slash is needed because Write appends "ErrorStrXml" directly.
    folder_ = std::string(mkdtemp(pattern)) + "/";
  }
  void TearDown() override { fs::remove_all(folder_); }
  void Write(const char* file, const std::string& xml) {
    fs::create_directories(folder_ + "ErrorStrXml");
    std::ofstream(folder_ + "ErrorStrXml/" + file) << xml;
  }
  // Lookups return GBK; converting back lets them be compared with the UTF-8 literals here.
  static std::string Text(const char* module, int code) {
    return codepage::GbkToUtf8(CErrorCodeToString::Instance()->GetErrorText(module, code));
  }
  std::string folder_;
};

TEST_F(ErrorTextTest, TablesFromBothFiles) {
  // The second entry for 4 has its children swapped, so their order varies too. The entry without
  // a code comes before "abc": if it were stored as 0 it would keep that place, and the lookup of
  // 0 would not find the later text.
  Write("PARGOSSClientErrorCodeToString.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ErrorString>"
        "<Error><ErrCode>4</ErrCode><ErrShowStr>密码错误</ErrShowStr></Error>"
        "<Error><ErrShowStr>第二个</ErrShowStr><ErrCode>4</ErrCode></Error>"
        "<Error><ErrShowStr>没有代码</ErrShowStr></Error>"
        "<Error><ErrCode>9</ErrCode></Error>"
        "<Error><ErrCode>abc</ErrCode><ErrShowStr>非数字</ErrShowStr></Error>"
        "<Error><ErrCode>12</ErrCode><ErrShowStr>\xff\xfe</ErrShowStr></Error>"
        "</ErrorString>");
  // Code 4 is used again here to show that the two modules' tables stay apart.
  Write("StovrinErrorCodeToString.xml",
        "<ErrorString><Error><ErrCode>4</ErrCode><ErrShowStr>级联</ErrShowStr></Error></ErrorString>");
  CErrorCodeToString::Instance()->LoadFrom(folder_);
  struct Case {
    const char* module;
    int code;
    const char* text;
  } cases[] = {
      {"PARGOSSClient", 4, "密码错误"},  // the first of two keeps its text
      {"PARGOSSClient", 9, ""},          // no text of its own, none borrowed
      {"PARGOSSClient", 0, "非数字"},    // not a number reads as 0
      {"PARGOSSClient", 12, ""},         // not UTF-8
      {"PARGOSSClient", 5, ""},
      {"Cascade", 4, "级联"},
      {"Other", 4, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, Text(c.module, c.code)) << c.module << c.code;
  // A missing file leaves its table empty.
  fs::remove(folder_ + "ErrorStrXml/StovrinErrorCodeToString.xml");
  // Loading again must drop the text kept from the first load, while the table whose file remains
  // is filled as before.
  CErrorCodeToString::Instance()->LoadFrom(folder_);
  EXPECT_EQ("", Text("Cascade", 4));
  EXPECT_EQ("密码错误", Text("PARGOSSClient", 4));
}

namespace {

std::mutex g_lock;
std::vector<std::string> g_texts;

// The callback is registered with a null user value, so it hands its texts over through globals.
void OnResult(PARLUNE_RESULT result) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_texts.push_back(codepage::GbkToUtf8(result.szText));
}

}  // namespace

TEST_F(ErrorTextTest, RefusedLoginCarriesTheDocumentsTextOrNothing) {
  setenv("KAVREL_SOUND_DEVICE", "null", 1);  // ALSA's own stand-in card
  setenv("KAVREL_REGISTRY", (folder_ + "registry").c_str(), 1);  // no account: the gateway refuses
  testbed::AccessGatewayServer gateway;
  gateway.Start();
  Write("PARGOSSClientErrorCodeToString.xml",
        "<ErrorString><Error><ErrCode>4</ErrCode><ErrShowStr>用户名或密码错误</ErrShowStr></Error></ErrorString>");
  REQ_PARLUNE request;
  std::memset(&request, 0, sizeof request);
  request.iInstanceId = 1;
  std::strcpy(request.deviceinfo.szYorlinURL, "127.0.0.1");
  request.deviceinfo.iPort = gateway.Port();
  // The first round loads the table and expects its text after the prefix; the second loads after
  // the folder is gone and expects the prefix alone.
  for (const char* expected : {"PARGOSS登陆失败！用户名或密码错误", "PARGOSS登陆失败！"}) {
    CErrorCodeToString::Instance()->LoadFrom(folder_);
    CTalkManage session;
    session.SetResultCallback(OnResult, nullptr);
    EXPECT_NE(0, session.StartTalk(request));
    fs::remove_all(folder_ + "ErrorStrXml");
    // Declared after session, the lock is released before the session is destroyed, so a callback
    // during that could still take it.
    std::lock_guard<std::mutex> hold(g_lock);
    ASSERT_FALSE(g_texts.empty());
    EXPECT_EQ(expected, g_texts.back());
  }
  EXPECT_EQ(0, gateway.Logins());
}
