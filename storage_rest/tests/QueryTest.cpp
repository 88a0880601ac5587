// File information, RTSP path, space, delete, extraction and copy against
// the stand-in storage server.
#include "StorageFixture.h"
#include "codepage/codepage.h"

namespace {

// Exercises the calls that answer with a record or just a result code, and checks the returned
// text, the request parameters and the server's state. SetUp stores one file with a GBK name and
// empties the request log, so counts in a test cover its own calls. Filled and Untouched work as a
// pair: a record is filled with a pattern before a call that should fail and compared afterwards.
// Replies that the server would not produce itself are put in place with SetCannedReply, delays
// and refusals with SetSwitches.
class QueryTest : public StorageFixture {
 protected:
  void SetUp() override {
    StorageFixture::SetUp();
    // The size of 4321 bytes comes back later as the text in docSize.
    uploaded_ = Upload(MakeFile("\xC6\xBD\xCC\xA8.mp4", 4321));  // "平台.mp4"
    server_->ClearRequests();
  }

  template <typename T>
  static T Filled() {
    T record;
    // A non-zero pattern, so that a call which merely clears the record is noticed as well.
    // Filling raw bytes is valid only for plain records without constructors, such as the STORAGE_
    // structs.
    std::memset(&record, 0xAB, sizeof(record));
    return record;
  }
  template <typename T>
  static bool Untouched(const T& record) {
    T filled = Filled<T>();
    // Compares the whole record, so a single changed byte counts as touched.
    return std::memcmp(&record, &filled, sizeof(T)) == 0;
  }

  STORAGE_UPLOAD_RESULT uploaded_{};
};

TEST_F(QueryTest, FileInformationFillsTheRecord) {
  STORAGE_SERVER_INFO info = Info();
  // Starting from the pattern rather than zeros shows that the call itself ends each text;
  // docKeywords, for one, must come out empty.
  STORAGE_FILE_INFO file = Filled<STORAGE_FILE_INFO>();
  ASSERT_EQ(rostavel_get_file_info_by_id(&info, uploaded_.id, &file), 0);
  EXPECT_STREQ(file.ret, "0");
  // The caller's records hold GBK, so the expected message is converted from this file's UTF-8
  // literal.
  EXPECT_EQ(std::string(file.msg), codepage::Utf8ToGbk("查询成功"));
  EXPECT_STREQ(file.id, uploaded_.id);
  EXPECT_STREQ(file.docName, "\xC6\xBD\xCC\xA8.mp4");  // back in GBK
  EXPECT_STREQ(file.docExtension, "mp4");
  EXPECT_STREQ(file.docSize, "4321");  // a JSON number reads as its text
  EXPECT_STREQ(file.docStatus, "1");
  EXPECT_STREQ(file.docMd5, uploaded_.docMd5);
  EXPECT_EQ(std::string(file.dirName), codepage::Utf8ToGbk("默认目录"));
  EXPECT_EQ(std::string(file.uploaderName), codepage::Utf8ToGbk("管理员"));
  EXPECT_STREQ(file.hasMateData, "0");
  EXPECT_STREQ(file.docKeywords, "");
  auto requests = RequestsTo("getFileInfo");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, std::string("/fennow/services/rest/dataInfoService/getFileInfo?id=") +
                                    uploaded_.id + "&token=" + server_->options().token);
}

TEST_F(QueryTest, NullRecordsAreAllowed) {
  STORAGE_SERVER_INFO info = Info();
  // A null record means that the caller wants only the result code; the request is still made and
  // judged.
  EXPECT_EQ(rostavel_get_file_info_by_id(&info, uploaded_.id, nullptr), 0);
  EXPECT_EQ(rostavel_get_rtsp_path_by_id(&info, uploaded_.id, nullptr), 0);
  EXPECT_EQ(rostavel_get_space_info(&info, nullptr), 0);
  EXPECT_EQ(rostavel_copy_file(&info, uploaded_.id, nullptr), 0);
}

TEST_F(QueryTest, FailuresLeaveRecordsUntouched) {
  STORAGE_SERVER_INFO info = Info();
  STORAGE_FILE_INFO file = Filled<STORAGE_FILE_INFO>();
  STORAGE_RESULT rtsp = Filled<STORAGE_RESULT>();
  STORAGE_RESULT copy = Filled<STORAGE_RESULT>();
  EXPECT_EQ(rostavel_get_file_info_by_id(&info, "unknown", &file), -1);
  EXPECT_EQ(rostavel_get_rtsp_path_by_id(&info, "unknown", &rtsp), -1);
  EXPECT_EQ(rostavel_copy_file(&info, "unknown", &copy), -1);
  StorageSwitches refuse;
  // The space query takes no id that could be wrong, so the server is told to answer with ret "2",
  // which the client reports as -1.
  refuse.operationRet = "2";
  server_->SetSwitches(refuse);
  STORAGE_SPACE_INFO space = Filled<STORAGE_SPACE_INFO>();
  EXPECT_EQ(rostavel_get_space_info(&info, &space), -1);
  EXPECT_TRUE(Untouched(file));
  EXPECT_TRUE(Untouched(rtsp));
  EXPECT_TRUE(Untouched(copy));
  EXPECT_TRUE(Untouched(space));
}

TEST_F(QueryTest, RtspPathSpaceAndCopy) {
  STORAGE_SERVER_INFO info = Info();
  STORAGE_RESULT rtsp{};
  ASSERT_EQ(rostavel_get_rtsp_path_by_id(&info, uploaded_.id, &rtsp), 0);
  EXPECT_EQ(std::string(rtsp.value), std::string("rtsp://127.0.0.1:554/fennow/") + uploaded_.id);

  STORAGE_SPACE_INFO space{};
  ASSERT_EQ(rostavel_get_space_info(&info, &space), 0);
  EXPECT_GT(std::stoull(space.totalSpace), 0u);
  EXPECT_LE(std::stoull(space.freeSpace), std::stoull(space.totalSpace));
  auto spaceRequests = RequestsTo("getSpaceInfo");
  ASSERT_EQ(spaceRequests.size(), 1u);
  // This operation has no parameters of its own, so the token's "&" directly follows the "?".
  EXPECT_NE(spaceRequests[0].target.find("?&token="), std::string::npos);

  STORAGE_RESULT copy{};
  // The same id twice, joined by a comma: the server copies the file once for each entry.
  std::string ids = std::string(uploaded_.id) + "," + uploaded_.id;
  ASSERT_EQ(rostavel_copy_file(&info, ids.c_str(), &copy), 0);
  // The uploaded file plus two copies.
  EXPECT_EQ(server_->FileIds().size(), 3u);
  auto copies = RequestsTo("copyFile");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].params.at("ids"), ids);
  // A comma in the value shows that it names more than one new file.
  EXPECT_NE(std::string(copy.value).find(','), std::string::npos);
}

TEST_F(QueryTest, OversizedReplyIsRefused) {
  STORAGE_SERVER_INFO info = Info();
  // 2097152 characters exceed the client's bound on a reply, while the 1000000 used further down
  // stay within it.
  const std::string fill(2 * 1024 * 1024, 'x');
  server_->SetCannedReply("getSpaceInfo", "{\"ret\":\"0\",\"msg\":\"" + fill +
                                              "\",\"freeSpace\":\"1\",\"totalSpace\":\"2\"}");
  STORAGE_SPACE_INFO space = Filled<STORAGE_SPACE_INFO>();
  EXPECT_EQ(rostavel_get_space_info(&info, &space), -1);
  EXPECT_TRUE(Untouched(space));
  // A reply just within the bound is read.
  server_->SetCannedReply("getSpaceInfo", "{\"ret\":\"0\",\"msg\":\"" + std::string(1000 * 1000, 'y') +
                                              "\",\"freeSpace\":\"1\",\"totalSpace\":\"2\"}");
  EXPECT_EQ(rostavel_get_space_info(&info, &space), 0);
  EXPECT_STREQ(space.totalSpace, "2");
  // Nesting without end is refused before the reader recurses into it.
  space = Filled<STORAGE_SPACE_INFO>();
  // About 400 KB, well below the size that was just accepted, so the refusal is due to the depth
  // of the brackets and not to the length.
  server_->SetCannedReply("getSpaceInfo", "{\"ret\":\"0\",\"x\":" + std::string(400000, '[') + "}");
  EXPECT_EQ(rostavel_get_space_info(&info, &space), -1);
  EXPECT_TRUE(Untouched(space));
  // The same brackets inside a string are plain text and must not count as nesting. An object in
  // place of the freeSpace text does not fail the call either.
  server_->SetCannedReply("getSpaceInfo", "{\"ret\":\"0\",\"msg\":\"" + std::string(400000, '[') +
                                              "\",\"freeSpace\":{\"a\":[1]},\"totalSpace\":\"2\"}");
  EXPECT_EQ(rostavel_get_space_info(&info, &space), 0);
}

TEST_F(QueryTest, DeleteRemovesTheFile) {
  STORAGE_SERVER_INFO info = Info();
  ASSERT_EQ(rostavel_file_delete_by_id(&info, uploaded_.id), 0);
  EXPECT_TRUE(server_->FileIds().empty());
  // Deleting is not repeatable: the id is unknown by now, so the second call fails.
  EXPECT_EQ(rostavel_file_delete_by_id(&info, uploaded_.id), -1);
  EXPECT_EQ(rostavel_get_file_info_by_id(&info, uploaded_.id, nullptr), -1);
}

TEST_F(QueryTest, ExtractionSendsTheEncodedSourceAndCanBeStopped) {
  STORAGE_SERVER_INFO info = Info();
  // Contains "?" and "&" of its own, which would split the request's query if the source were sent
  // as it is.
  const std::string source = "rtsp://10.1.2.3:554/cam?channel=1&sub=0";
  ASSERT_EQ(rostavel_extract_file_by_rtsp(&info, "case 9", source.c_str(), 1000, 2000), 0);
  // The client appends url_type and both times to the source and encodes the result as one value.
  EXPECT_EQ(server_->LastExtractionSource(), source + "&url_type=2&btime=1000&etime=2000");
  auto requests = RequestsTo("extractFileByRTSP");
  ASSERT_EQ(requests.size(), 1u);
  // Padded Base64 has a length that is a multiple of four.
  EXPECT_EQ(requests[0].params.at("rtspPath").size() % 4, 0u);
  // Sent by the client on its own; the caller passes no size.
  EXPECT_EQ(requests[0].params.at("fileSize"), "100000");

  ASSERT_EQ(server_->ExtractionIds().size(), 1u);
  std::string job = server_->ExtractionIds()[0];
  EXPECT_EQ(rostavel_stop_extract_file(&info, job.c_str()), 0);
  // The job was stopped by the call before, so a second stop is refused.
  EXPECT_EQ(rostavel_stop_extract_file(&info, job.c_str()), -1);
}

TEST_F(QueryTest, ExtractionBase64PadsEveryLength) {
  // Sources whose texts leave 0, 1 and 2 bytes over a multiple of three.
  STORAGE_SERVER_INFO info = Info();
  // The appended text "&url_type=2&btime=-5&etime=7" has 28 bytes, so the totals are 38, 39 and
  // 40. They leave 2, 0 and 1 bytes over and need one, no and two padding signs. The negative time
  // passes through as text.
  for (const std::string source : {"rtsp://h/a", "rtsp://h/ab", "rtsp://h/abc"}) {
    ASSERT_EQ(rostavel_extract_file_by_rtsp(&info, "t", source.c_str(), -5, 7), 0) << source;
    EXPECT_EQ(server_->LastExtractionSource(), source + "&url_type=2&btime=-5&etime=7");
  }
}

TEST_F(QueryTest, ValuesReachTheServerUnchanged) {
  // Each value stays one query value whatever bytes it holds.
  STORAGE_SERVER_INFO info = Info();
  // Unescaped, "&token=x" would start a second token parameter, "+" could be read as a space and
  // "#" would end the query. The last two bytes are not ASCII and must arrive unconverted.
  const std::string id = "a&token=x b+c/%?#\xC6\xBD";
  // No file has this id, so the call fails, but only after the request has reached the server.
  EXPECT_EQ(rostavel_get_file_info_by_id(&info, id.c_str(), nullptr), -1);
  auto requests = RequestsTo("getFileInfo");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].params.at("id"), id);
  EXPECT_EQ(requests[0].params.at("token"), server_->options().token);

  StorageServerOptions options;
  options.user = "us&er";
  options.password = "p&ss=w rd+";
  // Replaces the server and with it the request log. Info has to be called again afterwards, as
  // the earlier record belongs to the old server and login.
  StartServer(options);
  STORAGE_SERVER_INFO special = Info();
  EXPECT_EQ(rostavel_get_space_info(&special, nullptr), 0);
  auto logins = RequestsTo("getTokenInfo");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].params.at("username"), options.user);
  EXPECT_EQ(logins[0].params.at("password"), options.password);
}

TEST_F(QueryTest, RepliesAreReadLikeTheServerWritesThem) {
  STORAGE_SERVER_INFO info = Info();
  struct Case {
    const char* body;
    int result;
    // Null marks a reply that must be refused with the record left alone; otherwise this is the
    // expected text.
    const char* freeSpace;
  };
  const Case cases[] = {
      {"{\"ret\":0,\"msg\":\"ok\",\"freeSpace\":12,\"totalSpace\":34}", 0, "12"},  // numbers
      {"{\"ret\":\"0\"}", 0, ""},                                                  // keys missing after ret
      {"{\"ret\":\"0\",\"msg\":\"ok\",\"totalSpace\":\"34\"}", 0, ""},             // stops at freeSpace
      {"<html>error</html>", -1, nullptr},                                        // not JSON
      {"", -1, nullptr},
  };
  for (const Case& c : cases) {
    server_->SetCannedReply("getSpaceInfo", c.body);
    // Filled anew for each case, so what an earlier reply wrote cannot satisfy a later check.
    STORAGE_SPACE_INFO space = Filled<STORAGE_SPACE_INFO>();
    EXPECT_EQ(rostavel_get_space_info(&info, &space), c.result) << c.body;
    if (c.freeSpace != nullptr) {
      EXPECT_STREQ(space.ret, "0");
      // For a key that is missing the call writes an empty text, so the pattern must be gone here.
      EXPECT_STREQ(space.freeSpace, c.freeSpace) << c.body;
    } else {
      EXPECT_TRUE(Untouched(space)) << c.body;
    }
  }
  STORAGE_SPACE_INFO space{};
  server_->SetCannedReply("getSpaceInfo", "{\"ret\":0,\"msg\":\"ok\",\"freeSpace\":12,\"totalSpace\":34}");
  ASSERT_EQ(rostavel_get_space_info(&info, &space), 0);
  EXPECT_STREQ(space.totalSpace, "34");
}

TEST_F(QueryTest, FileInformationStopsAtTheFirstMissingKey) {
  // The file's fields sit in the nested "doc" object. The call still succeeds because ret is "0",
  // even though most of the fields are absent.
  server_->SetCannedReply("getFileInfo",
                          "{\"ret\":\"0\",\"msg\":\"\",\"doc\":{\"id\":\"x\",\"docId\":\"1\",\"docName\":\"n\"}}");
  STORAGE_SERVER_INFO info = Info();
  STORAGE_FILE_INFO file{};
  ASSERT_EQ(rostavel_get_file_info_by_id(&info, "x", &file), 0);
  EXPECT_STREQ(file.id, "x");
  EXPECT_STREQ(file.docId, "1");
  EXPECT_STREQ(file.docName, "");  // docRevision was missing: nothing after it is read
}

TEST_F(QueryTest, FailuresOfTransportAndLogin) {
  STORAGE_SERVER_INFO info = Info();
  std::strcpy(info.password, "wrong");
  EXPECT_EQ(rostavel_get_space_info(&info, nullptr), -1);
  // The failed login ends the call before the operation itself is requested.
  EXPECT_TRUE(RequestsTo("getSpaceInfo").empty());

  setenv("ROSTAVEL_DEFAULT_TOKEN", "ffffffffffffffffffffffffffffffff", 1);
  STORAGE_SERVER_INFO anonymous = Info();
  anonymous.user[0] = '\0';
  anonymous.password[0] = '\0';
  EXPECT_EQ(rostavel_get_space_info(&anonymous, nullptr), -1);  // the server refuses the token
  auto spaces = RequestsTo("getSpaceInfo");
  // Only the anonymous call got this far, so the one entry is its request, sent with the token
  // from the environment.
  ASSERT_EQ(spaces.size(), 1u);
  EXPECT_EQ(spaces[0].params.at("token"), "ffffffffffffffffffffffffffffffff");

  // Taken before the server goes away, so that both calls below have a complete record and fail on
  // the connection alone.
  STORAGE_SERVER_INFO gone = Info();
  server_.reset();
  EXPECT_EQ(rostavel_get_space_info(&gone, nullptr), -1);
  EXPECT_EQ(rostavel_file_delete_by_id(&gone, "x"), -1);
}

TEST_F(QueryTest, StalledServerTimesOut) {
  setenv("ROSTAVEL_STALL_TIMEOUT", "1", 1);
  StorageSwitches stall;
  // Holds back the answer far longer than the stall limit, so the failure can only come from the
  // client's own timeout.
  stall.answerDelayMs = 30000;
  server_->SetSwitches(stall);
  STORAGE_SERVER_INFO info = Info();
  EXPECT_EQ(rostavel_get_space_info(&info, nullptr), -1);
}

TEST_F(QueryTest, RequiredArgumentsMissingSendNothing) {
  STORAGE_SERVER_INFO info = Info();
  EXPECT_EQ(rostavel_get_space_info(nullptr, nullptr), -1);
  EXPECT_EQ(rostavel_get_file_info_by_id(&info, nullptr, nullptr), -1);
  EXPECT_EQ(rostavel_get_rtsp_path_by_id(&info, nullptr, nullptr), -1);
  EXPECT_EQ(rostavel_file_delete_by_id(&info, nullptr), -1);
  EXPECT_EQ(rostavel_extract_file_by_rtsp(&info, nullptr, "rtsp://h/a", 1, 2), -1);
  EXPECT_EQ(rostavel_extract_file_by_rtsp(&info, "t", nullptr, 1, 2), -1);
  EXPECT_EQ(rostavel_stop_extract_file(&info, nullptr), -1);
  EXPECT_EQ(rostavel_copy_file(&info, nullptr, nullptr), -1);
  // Not even a login is sent when a required argument is null. The records passed as null above
  // are optional and are not the reason for the refusals.
  EXPECT_TRUE(server_->Requests().empty());
}

}  // namespace
