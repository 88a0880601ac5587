// The gateway client's search calls against the gateway stand-in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pargoss/pargoss_search.h"
#include "testbed/AccessGatewayServer.h"

namespace {

using Step = testbed::AccessGatewaySearches::STEP;

class PargossSearchTest : public ::testing::Test {
 protected:
  // Each test gets its own gateway and one login. The port is known only after the gateway has
  // started, so the login comes last.
  void SetUp() override {
    gateway_.Start();
    ASSERT_EQ(PARGOSS_Init(), 0);
    PARGOSS_LOGIN_INFO info{};
    std::strcpy(info.address, "127.0.0.1");
    std::strcpy(info.user, "admin");
    std::strcpy(info.password, "gateway");
    info.port = gateway_.Port();
    login_ = PARGOSS_Login(&info, nullptr);
    ASSERT_GE(login_, 0);
  }
  // No logout is needed first, because the last stop also ends logins that are still open.
  void TearDown() override { PARGOSS_Fini(); }
  testbed::AccessGatewayServer gateway_;
  int login_ = -1;
};

TEST_F(PargossSearchTest, SmartSearchChunksEndWithTheirOwnCode) {
  // One step answers one fetch: a chunk with more to follow, a not-ready answer without data, and
  // a chunk whose true flag marks it as the last.
  gateway_.Searches().SetScript(1, {Step{0, "one"}, Step{1013, "", false}, Step{0, "two", true}});
  const char param[] = "<q/>";
  // sizeof counts the terminating zero, so 5 is passed for a text of 4 characters.
  const int search = PARGOSS_SmartSearchRecordFilesEx(login_, param, sizeof param);
  ASSERT_GE(search, 0);
  EXPECT_EQ(gateway_.Searches().Starts().back().param, "<q/>");  // the terminating zero stays home
  char buffer[64];
  int32_t length = -1;
  EXPECT_EQ(PARGOSS_SmartSearchNextRecordFileEx(search, buffer, sizeof buffer, &length), 0);
  EXPECT_STREQ(buffer, "one");
  EXPECT_EQ(length, 3);
  // Not ready is a failure of this fetch only. The search stays open, and the next call gets the
  // following step.
  EXPECT_EQ(PARGOSS_SmartSearchNextRecordFileEx(search, buffer, sizeof buffer, &length), -1);
  EXPECT_EQ(PARGOSS_GetLastError(), PARGOSS_ERR_NOT_READY);
  EXPECT_EQ(PARGOSS_SmartSearchNextRecordFileEx(search, buffer, sizeof buffer, &length), 1);  // the last one
  EXPECT_EQ(PARGOSS_SmartSearchNextRecordFileEx(search, buffer, sizeof buffer, &length), -1);
  EXPECT_EQ(PARGOSS_GetLastError(), PARGOSS_ERR_NO_MORE_DATA);
  // A search handle belongs to its kind.
  EXPECT_EQ(PARGOSS_FindNextRecordFilesByEvent(search, buffer, sizeof buffer, &length), -1);
  EXPECT_EQ(PARGOSS_GetLastError(), PARGOSS_ERR_BAD_HANDLE);
  EXPECT_EQ(PARGOSS_CloseSmartSearchRecordEx(search), 0);
  // The first close used up the handle, so a second one fails instead of closing anything again.
  EXPECT_EQ(PARGOSS_CloseSmartSearchRecordEx(search), -1);
  EXPECT_EQ(gateway_.Searches().OpenSearches(), 0);
}

TEST_F(PargossSearchTest, ChunksThatDoNotFitAndEndedLogins) {
  // The first chunk has 100 characters and the buffer below 16 bytes, while "ok" fits with its
  // zero.
  gateway_.Searches().SetScript(4, {Step{0, std::string(100, 'x')}, Step{0, "ok"}});
  const char param[] = "<t/>";
  const int search = PARGOSS_FindTrafficData(login_, param, sizeof param);
  ASSERT_GE(search, 0);
  char small[16];
  int32_t length = 0;
  EXPECT_EQ(PARGOSS_FindNextTrafficData(search, small, sizeof small, &length), -1);
  EXPECT_EQ(PARGOSS_GetLastError(), PARGOSS_ERR_BUFFER_SMALL);
  // The chunk that did not fit is gone: this fetch returns the next one, not the same one again.
  EXPECT_EQ(PARGOSS_FindNextTrafficData(search, small, sizeof small, &length), 0);
  EXPECT_STREQ(small, "ok");
  // After the logout the search's calls fail as failures, not as an end of data.
  EXPECT_EQ(PARGOSS_Logout(login_), 0);
  EXPECT_EQ(PARGOSS_FindNextTrafficData(search, small, sizeof small, &length), -1);
  EXPECT_NE(PARGOSS_GetLastError(), PARGOSS_ERR_NO_MORE_DATA);
  // The login has already ended here, yet the null parameter is what gets reported, so arguments
  // are checked ahead of the handle.
  EXPECT_EQ(PARGOSS_SmartSearchRecordFilesEx(login_, nullptr, 1), -1);
  EXPECT_EQ(PARGOSS_GetLastError(), PARGOSS_ERR_BAD_ARGUMENT);
}

TEST_F(PargossSearchTest, GatewayErrorsOfStartsAndPictures) {
  // The gateway's own code, 7, has to come out of PARGOSS_GetLastError unchanged.
  gateway_.Searches().SetStartError(3, 7);
  const char param[] = "<p/>";
  EXPECT_EQ(PARGOSS_SmartSearchPicture(login_, param, sizeof param, 1, 2), -1);
  EXPECT_EQ(PARGOSS_GetLastError(), 7);
  gateway_.Searches().SetPicture(0, "12345");
  // Exactly the picture's 5 bytes: a picture is plain data and needs no room for a terminating
  // zero. With 4 bytes the call fails, and returned keeps the 5 of the call before.
  char image[5];
  int32_t returned = -1;
  EXPECT_EQ(PARGOSS_GetPictureByName(login_, param, sizeof param, image, sizeof image, &returned), 0);
  EXPECT_EQ(returned, 5);
  EXPECT_EQ(PARGOSS_GetPictureByName(login_, param, sizeof param, image, 4, &returned), -1);
  EXPECT_EQ(PARGOSS_GetLastError(), PARGOSS_ERR_BUFFER_SMALL);
  EXPECT_EQ(returned, 5);  // nothing written on failure
}

}  // namespace
