// rostavel_file_upload against the stand-in storage server.
#include <thread>

#include "StorageFixture.h"
#include "codepage/codepage.h"

namespace {

// Each test gets its own temporary folder and a fresh server from the fixture, which also clears
// both ROSTAVEL variables before and after, so a token or time-out set in one test does not reach
// the next.
class UploadTest : public StorageFixture {};

bool IsStored(const StorageServer& server, const std::string& id) {
  for (const std::string& known : server.FileIds()) {
    if (known == id) return true;
  }
  return false;
}

// Follows one upload from both ends: first the result record and the stored bytes, then the
// requests the server logged. The result's msg is compared in GBK because the library converts
// that reply text from UTF-8 before handing it back.
TEST_F(UploadTest, LogsInAndUploadsTheFileWithItsFormFields) {
  // A GBK file name: "平台.bin".
  std::string path = MakeFile("\xC6\xBD\xCC\xA8.bin", 300000);
  STORAGE_SERVER_INFO info = Info();
  STORAGE_UPLOAD_PARAM param;
  std::memset(&param, 0, sizeof(param));
  std::strcpy(param.dirId, "dir-7");
  std::strcpy(param.docTitle, "\xB0\xB8\xBC\xFE");  // "案件"
  STORAGE_UPLOAD_RESULT result;
  std::memset(&result, 0, sizeof(result));

  ASSERT_EQ(rostavel_file_upload(&info, path.c_str(), &param, &result), 0);

  EXPECT_STREQ(result.ret, "0");
  EXPECT_EQ(std::string(result.msg), codepage::Utf8ToGbk("上传成功"));
  ASSERT_TRUE(IsStored(*server_, result.id));
  EXPECT_EQ(ReadFile(server_->FilePath(result.id)), ReadFile(path));
  // The url in the reply is a path without scheme or host, ending in the id the server gave the
  // file.
  EXPECT_EQ(std::string(result.url), std::string("/fennow/services/rest/CRL/downloadFile?id=") + result.id);
  EXPECT_EQ(std::string(result.node), "127.0.0.1:" + std::to_string(server_->port()));
  EXPECT_EQ(std::strlen(result.docMd5), 32u);
  EXPECT_NE(result.beginTime[0], '\0');
  EXPECT_NE(result.endTime[0], '\0');

  auto logins = RequestsTo("getTokenInfo");
  ASSERT_EQ(logins.size(), 1u);
  // The expected query has a double ampersand between user and password; the search pins this
  // exact spelling but leaves whatever follows it open.
  EXPECT_NE(logins[0].target.find("?username=admin&&password=admin"), std::string::npos);
  EXPECT_EQ(logins[0].authorization, "Basic YWRtaW46YWRtaW4=");  // admin:admin

  auto uploads = RequestsTo("httpFileUpload");
  ASSERT_EQ(uploads.size(), 1u);
  const StorageRequest& up = uploads[0];
  EXPECT_EQ(up.method, "POST");
  EXPECT_EQ(up.params.at("token"), server_->options().token);
  // rfind with start position 0 can match only at the beginning, so this is a prefix test; the
  // boundary itself may be any text.
  EXPECT_EQ(up.contentType.rfind("Multipart/form-data; boundary=", 0), 0u) << up.contentType;
  EXPECT_EQ(up.userAgent, "Http storage client");
  EXPECT_EQ(up.host, "127.0.0.1:" + std::to_string(server_->port()));
  EXPECT_EQ(up.form.at("docSize"), "300000");
  EXPECT_EQ(up.form.at("dirId"), "dir-7");
  EXPECT_EQ(up.form.at("docTitle"), param.docTitle);  // form texts go as given
  EXPECT_EQ(up.fileName, "平台.bin");                   // the file name goes as UTF-8
}

// Without a parameter record the form still carries both fields as empty texts: at() throws on an
// absent key, so a field left out would fail the test as well.
TEST_F(UploadTest, NullParametersSendEmptyFieldsAndNullResultIsAllowed) {
  std::string path = MakeFile("a.bin", 10);
  STORAGE_SERVER_INFO info = Info();
  ASSERT_EQ(rostavel_file_upload(&info, path.c_str(), nullptr, nullptr), 0);
  auto uploads = RequestsTo("httpFileUpload");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].form.at("dirId"), "");
  EXPECT_EQ(uploads[0].form.at("docTitle"), "");
}

TEST_F(UploadTest, EmptyFileIsUploaded) {
  std::string path = MakeFile("empty.bin", 0);
  STORAGE_UPLOAD_RESULT result = Upload(path);
  EXPECT_EQ(ReadFile(server_->FilePath(result.id)), "");
}

// The size is 3145745 bytes. The multipart body on the wire is larger, so the last call matches
// the file size only because the library reports the file's share and closes with now equal to
// total.
TEST_F(UploadTest, ProgressRisesToTheFileSize) {
  const size_t size = 3 * 1024 * 1024 + 17;
  std::string path = MakeFile("p.bin", size);
  ProgressLog log;
  STORAGE_SERVER_INFO info = Info();
  info.progress = &ProgressLog::Record;
  info.progressData = &log;
  ASSERT_EQ(rostavel_file_upload(&info, path.c_str(), nullptr, nullptr), 0);
  ASSERT_GT(log.calls.size(), 1u);
  EXPECT_TRUE(log.Monotonic());
  EXPECT_EQ(log.calls.back().ulTotal, static_cast<double>(size));
  EXPECT_EQ(log.calls.back().ulNow, static_cast<double>(size));
}

// Reporting is installed only when callback and data are both present; with the data pointer left
// null, the upload succeeds and the callback is not called at all.
TEST_F(UploadTest, ProgressNeedsBothCallbackAndData) {
  std::string path = MakeFile("p.bin", 100000);
  ProgressLog log;
  STORAGE_SERVER_INFO info = Info();
  info.progress = &ProgressLog::Record;  // no user data
  ASSERT_EQ(rostavel_file_upload(&info, path.c_str(), nullptr, nullptr), 0);
  EXPECT_TRUE(log.calls.empty());
}

// The cancel comes from inside the transfer: Record sets the flag once more than 262144 of the
// 16777216 bytes are reported as sent, and the library must notice it while the upload is still
// running.
TEST_F(UploadTest, CancelMidUploadFailsAndStoresNothing) {
  StorageSwitches slow;
  slow.chunkDelayMs = 20;  // the upload would take minutes
  server_->SetSwitches(slow);
  std::string path = MakeFile("c.bin", 16 * 1024 * 1024);
  uint8_t cancel = 0;
  ProgressLog log;
  log.cancel = &cancel;
  log.cancelAfter = 256 * 1024;
  STORAGE_SERVER_INFO info = Info();
  info.progress = &ProgressLog::Record;
  info.progressData = &log;
  info.cancel = &cancel;
  STORAGE_UPLOAD_RESULT result;
  std::memset(&result, 0, sizeof(result));
  EXPECT_EQ(rostavel_file_upload(&info, path.c_str(), nullptr, &result), -1);
  EXPECT_EQ(cancel, 1);
  // No reply was read from the cut transfer, so ret keeps the empty text it had from the memset.
  EXPECT_STREQ(result.ret, "");
  // The closing call with now equal to total belongs to completed transfers, so a cancelled one
  // must end below its total.
  EXPECT_LT(log.calls.back().ulNow, log.calls.back().ulTotal);
  // The folder may be examined only after this, as the server could otherwise still be working on
  // the partial file.
  server_.reset();  // waits for the server's side of the cut upload
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "server"));
}

TEST_F(UploadTest, CancelFlagAlreadySetFails) {
  std::string path = MakeFile("c.bin", 1000);
  uint8_t cancel = 1;
  STORAGE_SERVER_INFO info = Info();
  info.cancel = &cancel;
  EXPECT_EQ(rostavel_file_upload(&info, path.c_str(), nullptr, nullptr), -1);
  EXPECT_TRUE(server_->Requests().empty());  // neither login nor upload went out
  // The second round takes the other route: with a configured token and no credentials there is no
  // login, so the flag has to stop the upload itself.
  setenv("ROSTAVEL_DEFAULT_TOKEN", server_->options().token.c_str(), 1);
  info.user[0] = '\0';
  info.password[0] = '\0';
  EXPECT_EQ(rostavel_file_upload(&info, path.c_str(), nullptr, nullptr), -1);
  EXPECT_TRUE(server_->Requests().empty());
}

// The server replies after 8388608 of the 16777216 bytes. A reply to a half-sent file must count
// as a failure, and its fields must not reach the caller, so ret stays empty.
TEST_F(UploadTest, AnswerBeforeTheWholeFileIsNoSuccess) {
  const size_t size = 16 * 1024 * 1024;
  std::string path = MakeFile("half.bin", size);
  StorageSwitches early;
  early.answerUploadAfter = static_cast<int64_t>(size / 2);
  server_->SetSwitches(early);
  ProgressLog log;
  STORAGE_SERVER_INFO info = Info();
  info.progress = &ProgressLog::Record;
  info.progressData = &log;
  STORAGE_UPLOAD_RESULT result;
  std::memset(&result, 0, sizeof(result));
  EXPECT_EQ(rostavel_file_upload(&info, path.c_str(), nullptr, &result), -1);
  EXPECT_STREQ(result.ret, "");
  // Progress tells only what went out.
  ASSERT_FALSE(log.calls.empty());
  EXPECT_LT(log.calls.back().ulNow, static_cast<double>(size));
}

TEST_F(UploadTest, OnlyTheValueOneCancels) {
  std::string path = MakeFile("c.bin", 1000);
  uint8_t cancel = 2;
  STORAGE_SERVER_INFO info = Info();
  info.cancel = &cancel;
  EXPECT_EQ(rostavel_file_upload(&info, path.c_str(), nullptr, nullptr), 0);
}

TEST_F(UploadTest, RefusedLoginLeavesTheResultUntouched) {
  StorageSwitches refuse;
  refuse.loginRet = "1";
  server_->SetSwitches(refuse);
  std::string path = MakeFile("a.bin", 10);
  STORAGE_SERVER_INFO info = Info();
  STORAGE_UPLOAD_RESULT result;
  // A non-zero fill exposes even a write of empty texts or zeros, which a zeroed record would
  // hide. The whole record is compared, padding included, so both copies are filled with memset.
  std::memset(&result, 0xAB, sizeof(result));
  EXPECT_EQ(rostavel_file_upload(&info, path.c_str(), nullptr, &result), -1);
  STORAGE_UPLOAD_RESULT untouched;
  std::memset(&untouched, 0xAB, sizeof(untouched));
  EXPECT_EQ(std::memcmp(&result, &untouched, sizeof(result)), 0);
  EXPECT_TRUE(RequestsTo("httpFileUpload").empty());
}

// One login request is expected, so the library does not try again with the same credentials.
TEST_F(UploadTest, WrongPasswordSendsNoUpload) {
  std::string path = MakeFile("a.bin", 10);
  STORAGE_SERVER_INFO info = Info();
  std::strcpy(info.password, "wrong");
  EXPECT_EQ(rostavel_file_upload(&info, path.c_str(), nullptr, nullptr), -1);
  EXPECT_EQ(RequestsTo("getTokenInfo").size(), 1u);
  EXPECT_TRUE(RequestsTo("httpFileUpload").empty());
}

// The configured token stands in only when user and password are both empty; a user name alone is
// enough for a login. Info() has to come after StartServer, since it reads the port and password
// of the current server.
TEST_F(UploadTest, UserWithEmptyPasswordStillLogsIn) {
  StorageServerOptions options;
  options.password = "";
  StartServer(options);
  std::string path = MakeFile("a.bin", 10);
  STORAGE_SERVER_INFO info = Info();
  EXPECT_EQ(rostavel_file_upload(&info, path.c_str(), nullptr, nullptr), 0);
  EXPECT_EQ(RequestsTo("getTokenInfo").size(), 1u);
}

// Unlike a refused login, a refused upload does fill the result, so the caller can show the
// server's reason although the call returns -1.
TEST_F(UploadTest, RefusedUploadHandsBackRetAndMsg) {
  StorageSwitches refuse;
  refuse.operationRet = "1";
  server_->SetSwitches(refuse);
  std::string path = MakeFile("a.bin", 10);
  STORAGE_SERVER_INFO info = Info();
  STORAGE_UPLOAD_RESULT result;
  std::memset(&result, 0, sizeof(result));
  EXPECT_EQ(rostavel_file_upload(&info, path.c_str(), nullptr, &result), -1);
  EXPECT_STREQ(result.ret, "1");
  EXPECT_EQ(std::string(result.msg), codepage::Utf8ToGbk("操作失败"));
}

// Of the 200 characters 127 remain, followed by the terminator. The 0x55 fill shows that the
// library writes that terminator itself and also clears the fields whose keys the reply lacks,
// such as id.
TEST_F(UploadTest, LongMessageIsCutToItsField) {
  std::string msg(200, 'm');
  server_->SetCannedReply("httpFileUpload", "{\"ret\":\"1\",\"msg\":\"" + msg + "\"}");
  std::string path = MakeFile("a.bin", 10);
  STORAGE_SERVER_INFO info = Info();
  STORAGE_UPLOAD_RESULT result;
  std::memset(&result, 0x55, sizeof(result));
  EXPECT_EQ(rostavel_file_upload(&info, path.c_str(), nullptr, &result), -1);
  EXPECT_EQ(std::string(result.msg), std::string(127, 'm'));
  EXPECT_STREQ(result.id, "");  // missing keys give empty texts
}

TEST_F(UploadTest, UploadGoesToTheFirstNodeOfTheLogin) {
  std::string port = std::to_string(server_->port());
  server_->SetCannedReply("getTokenInfo", "{\"ret\":\"0\",\"msg\":\"\",\"token\":\"tok-2\",\"node\":\"localhost:" + port +
                                              ",10.255.255.1:80\"}");
  std::string path = MakeFile("a.bin", 10);
  STORAGE_SERVER_INFO info = Info();
  STORAGE_UPLOAD_RESULT result;
  std::memset(&result, 0, sizeof(result));
  EXPECT_EQ(rostavel_file_upload(&info, path.c_str(), nullptr, &result), -1);  // tok-2 is not the server's token
  auto uploads = RequestsTo("httpFileUpload");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].host, "localhost:" + port);
  EXPECT_EQ(uploads[0].params.at("token"), "tok-2");
  EXPECT_STREQ(result.ret, "1");
}

// The login succeeds, but its node has no port part; the library gives up instead of falling back
// to the port in the caller's record.
TEST_F(UploadTest, NodeWithoutPortSendsNothing) {
  server_->SetCannedReply("getTokenInfo", "{\"ret\":\"0\",\"msg\":\"\",\"token\":\"t\",\"node\":\"127.0.0.1\"}");
  std::string path = MakeFile("a.bin", 10);
  STORAGE_SERVER_INFO info = Info();
  EXPECT_EQ(rostavel_file_upload(&info, path.c_str(), nullptr, nullptr), -1);
  EXPECT_TRUE(RequestsTo("httpFileUpload").empty());
}

TEST_F(UploadTest, MissingFileOrFolderSendsNoUpload) {
  std::filesystem::create_directory(dir_ / "folder");
  for (const std::string& path : {Local("missing.bin"), Local("folder")}) {
    STORAGE_SERVER_INFO info = Info();
    EXPECT_EQ(rostavel_file_upload(&info, path.c_str(), nullptr, nullptr), -1) << path;
  }
  EXPECT_TRUE(RequestsTo("httpFileUpload").empty());
}

TEST_F(UploadTest, RequiredArgumentsMissingSendNothing) {
  std::string path = MakeFile("a.bin", 10);
  STORAGE_SERVER_INFO info = Info();
  EXPECT_EQ(rostavel_file_upload(nullptr, path.c_str(), nullptr, nullptr), -1);
  EXPECT_EQ(rostavel_file_upload(&info, nullptr, nullptr, nullptr), -1);
  EXPECT_TRUE(server_->Requests().empty());
}

// With no login reply to name a node, the upload goes to the ip and port of the caller's record.
// The authorization header is still sent, built from an empty user and an empty password.
TEST_F(UploadTest, ConfiguredTokenReplacesTheLogin) {
  setenv("ROSTAVEL_DEFAULT_TOKEN", server_->options().token.c_str(), 1);
  std::string path = MakeFile("a.bin", 10);
  STORAGE_SERVER_INFO info = Info();
  info.user[0] = '\0';
  info.password[0] = '\0';
  EXPECT_EQ(rostavel_file_upload(&info, path.c_str(), nullptr, nullptr), 0);
  EXPECT_TRUE(RequestsTo("getTokenInfo").empty());
  auto uploads = RequestsTo("httpFileUpload");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].host, "127.0.0.1:" + std::to_string(server_->port()));
  EXPECT_EQ(uploads[0].authorization, "Basic Og==");  // a lone colon
}

TEST_F(UploadTest, NoCredentialsAndNoUsableTokenSendNothing) {
  std::string path = MakeFile("a.bin", 10);
  STORAGE_SERVER_INFO info = Info();
  info.user[0] = '\0';
  info.password[0] = '\0';
  // The cases are an unset variable, an empty one, 32 hex digits in upper case and a text that is
  // too short. The cast gives the null entry the same type as the strings, without which the
  // list's element type could not be deduced.
  for (const char* token : {static_cast<const char*>(nullptr), "", "0123456789ABCDEF0123456789ABCDEF", "abc"}) {
    if (token == nullptr) {
      unsetenv("ROSTAVEL_DEFAULT_TOKEN");
    } else {
      setenv("ROSTAVEL_DEFAULT_TOKEN", token, 1);
    }
    EXPECT_EQ(rostavel_file_upload(&info, path.c_str(), nullptr, nullptr), -1) << (token ? token : "unset");
  }
  EXPECT_TRUE(server_->Requests().empty());
}

TEST_F(UploadTest, NoServerFails) {
  std::string path = MakeFile("a.bin", 10);
  STORAGE_SERVER_INFO info = Info();
  // Info() reads the port from the server object, so it must be called before this reset; the
  // record then points to a port where the server no longer listens.
  server_.reset();
  EXPECT_EQ(rostavel_file_upload(&info, path.c_str(), nullptr, nullptr), -1);
}

// Login and form preparation run under the library's one lock, and this checks that parallel
// callers all get through it. The four sizes differ by one byte, which also gives each file its
// own random seed.
TEST_F(UploadTest, SeveralThreadsUploadAtOnce) {
  std::vector<std::string> paths;
  for (int i = 0; i < 4; ++i) paths.push_back(MakeFile("t" + std::to_string(i) + ".bin", 200000 + i));
  // Starting at 1 makes an entry that no thread wrote show up as a failure.
  std::vector<int> results(paths.size(), 1);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < paths.size(); ++i) {
    // The index is captured by value because the loop changes it while the threads run. Each
    // thread writes only its own element and the vector is not resized, so the results need no
    // lock.
    threads.emplace_back([&, i] {
      STORAGE_SERVER_INFO info = Info();
      results[i] = rostavel_file_upload(&info, paths[i].c_str(), nullptr, nullptr);
    });
  }
  for (std::thread& t : threads) t.join();
  for (int result : results) EXPECT_EQ(result, 0);
  EXPECT_EQ(server_->FileIds().size(), paths.size());
}

TEST_F(UploadTest, ErrorPageFails) {
  StorageSwitches error;
  error.errorStatus = 500;
  server_->SetSwitches(error);
  std::string path = MakeFile("a.bin", 10);
  STORAGE_SERVER_INFO info = Info();
  EXPECT_EQ(rostavel_file_upload(&info, path.c_str(), nullptr, nullptr), -1);
}

// The server holds its answer for 30 seconds against a limit of one. Using the configured token
// skips the login, so it is the upload request itself that stalls.
TEST_F(UploadTest, StalledServerTimesOut) {
  setenv("ROSTAVEL_STALL_TIMEOUT", "1", 1);
  setenv("ROSTAVEL_DEFAULT_TOKEN", server_->options().token.c_str(), 1);
  StorageSwitches stall;
  stall.answerDelayMs = 30000;
  server_->SetSwitches(stall);
  std::string path = MakeFile("a.bin", 10);
  STORAGE_SERVER_INFO info = Info();
  info.user[0] = '\0';
  info.password[0] = '\0';
  EXPECT_EQ(rostavel_file_upload(&info, path.c_str(), nullptr, nullptr), -1);
}

}  // namespace
