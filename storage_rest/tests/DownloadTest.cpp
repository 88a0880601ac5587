// Downloads and thumbnails against the stand-in storage server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>

#include "StorageFixture.h"

namespace {

// Runs the client's download and thumbnail calls against the server held in server_, then checks
// the files left on disk and the requests the server recorded. SetUp stores one source file, so a
// test starts with an id, a URL and a thumbnail URL that the server knows. A test fills a
// STORAGE_SERVER_INFO with Info(), may change the server's behaviour through SetSwitches before
// the call, and reads the outcome back with Local, ReadFile and RequestsTo. Failure cases also
// check that the target name does not exist or keeps its old content.
class DownloadTest : public StorageFixture {
 protected:
  void SetUp() override {
    StorageFixture::SetUp();
    // 1048581 bytes: the 5 extra bytes keep the size off a round block boundary, so a transfer
    // that drops its last short piece shows up in the comparison.
    source_ = MakeFile("source.bin", 1024 * 1024 + 5);
    uploaded_ = Upload(source_);
    // Requests left over from the setup would upset the tests that count them, such as the one
    // that expects two logins for two downloads.
    server_->ClearRequests();
  }

  // Names in the test folder.
  std::set<std::string> Entries() const {
    // A set, because directory_iterator gives names in no fixed order. It does not descend either,
    // so the folder "server" counts as one name whatever it holds.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.insert(entry.path().filename().string());
    return names;
  }

  std::string source_;
  STORAGE_UPLOAD_RESULT uploaded_{};
};

// Looks, at every progress call, whether the final name exists yet.
struct FinalNameWatch {
  // Read anew at each call, so a test can point the watch at another name between two downloads.
  std::string path;
  int calls = 0;
  int seen = 0;
  // Static, so that it fits the plain function pointer in info.progress; the object comes back
  // through info.progressData and must outlive the transfer. The four numbers are ignored, since
  // only the moment of the call matters.
  static int Record(void* self, double, double, double, double) {
    auto* watch = static_cast<FinalNameWatch*>(self);
    ++watch->calls;
    if (std::filesystem::exists(watch->path)) ++watch->seen;
    return 0;
  }
};

TEST_F(DownloadTest, ByIdAndByUrlGiveTheFile) {
  STORAGE_SERVER_INFO info = Info();
  ASSERT_EQ(rostavel_file_download_by_id(&info, Local("by_id.bin").c_str(), uploaded_.id), 0);
  ASSERT_EQ(rostavel_file_download_by_url(&info, Local("by_url.bin").c_str(), uploaded_.url), 0);
  EXPECT_EQ(ReadFile(Local("by_id.bin")), ReadFile(source_));
  EXPECT_EQ(ReadFile(Local("by_url.bin")), ReadFile(source_));

  // Taken in the order of arrival: index 0 is the call by id, index 1 the call by URL.
  auto downloads = RequestsTo("downloadFile");
  ASSERT_EQ(downloads.size(), 2u);
  std::string token = server_->options().token;
  EXPECT_EQ(downloads[0].target, std::string("/fennow/services/rest/CRL/downloadFile?id=") + uploaded_.id +
                                     "&token=" + token + "&btime=&etime=");
  // The URL from the upload already carries its query, so the client only appends further
  // parameters with "&".
  EXPECT_EQ(downloads[1].target, std::string(uploaded_.url) + "&token=" + token + "&btime=&etime=");
  EXPECT_EQ(RequestsTo("getTokenInfo").size(), 2u);  // every call logs in anew
}

TEST_F(DownloadTest, ProgressRisesToTheFileSize) {
  ProgressLog log;
  STORAGE_SERVER_INFO info = Info();
  info.progress = &ProgressLog::Record;
  info.progressData = &log;
  ASSERT_EQ(rostavel_file_download_by_id(&info, Local("p.bin").c_str(), uploaded_.id), 0);
  // With a single call the check for rising values would have nothing to compare.
  ASSERT_GT(log.calls.size(), 1u);
  EXPECT_TRUE(log.Monotonic());
  double size = static_cast<double>(std::filesystem::file_size(source_));
  // Exact comparison is fine here: a double holds whole numbers such as 1048581 without rounding.
  EXPECT_EQ(log.calls.back().dlTotal, size);
  EXPECT_EQ(log.calls.back().dlNow, size);
}

TEST_F(DownloadTest, ThumbnailsByIdAndByUrlReportNoProgress) {
  ProgressLog log;
  STORAGE_SERVER_INFO info = Info();
  info.progress = &ProgressLog::Record;
  info.progressData = &log;
  ASSERT_EQ(rostavel_get_thumbnail_by_id(&info, Local("t1.png").c_str(), uploaded_.id), 0);
  ASSERT_EQ(rostavel_get_thumbnail_by_url(&info, Local("t2.png").c_str(), uploaded_.thumbUrl), 0);
  // A PNG file starts with one non-text byte followed by the letters PNG, hence the offset of 1.
  EXPECT_EQ(ReadFile(Local("t1.png")).substr(1, 3), "PNG");
  EXPECT_EQ(ReadFile(Local("t2.png")), ReadFile(Local("t1.png")));
  EXPECT_TRUE(log.calls.empty());
  auto thumbs = RequestsTo("getThumbnail");
  ASSERT_EQ(thumbs.size(), 2u);
  // Unlike a download, a thumbnail request gets the token alone, without btime and etime.
  EXPECT_EQ(thumbs[1].target, std::string(uploaded_.thumbUrl) + "&token=" + server_->options().token);
}

TEST_F(DownloadTest, ErrorAnswersLeaveNoFile) {
  // An earlier file of the same name stays as it was, and nothing lies beside it.
  STORAGE_SERVER_INFO info = Info();
  std::string target = Local("out.bin");
  // The temporary stream closes at the end of this statement, so "old" is on disk before the
  // download starts.
  std::ofstream(target) << "old";
  EXPECT_EQ(rostavel_file_download_by_id(&info, target.c_str(), "no-such-id"), -1);  // 404 page
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_EQ(rostavel_get_thumbnail_by_id(&info, target.c_str(), "no-such-id"), -1);
  EXPECT_EQ(ReadFile(target), "old");
  // A temporary file left behind by either failed call would appear here as an extra name.
  EXPECT_EQ(Entries(), (std::set<std::string>{"out.bin", "server", "source.bin"}));
  // The name has to be free again, because the checks below ask whether a failed call created it.
  std::filesystem::remove(target);

  setenv("ROSTAVEL_DEFAULT_TOKEN", "ffffffffffffffffffffffffffffffff", 1);  // not the server's
  STORAGE_SERVER_INFO anonymous = Info();
  // With user and password empty the client does not log in but sends the token from the
  // environment, which this server refuses.
  anonymous.user[0] = '\0';
  anonymous.password[0] = '\0';
  EXPECT_EQ(rostavel_file_download_by_id(&anonymous, target.c_str(), uploaded_.id), -1);
  EXPECT_FALSE(std::filesystem::exists(target));

  StorageSwitches error;
  // The URL is valid this time, so the failure comes from the server's status and not from an
  // unknown file.
  error.errorStatus = 500;
  server_->SetSwitches(error);
  EXPECT_EQ(rostavel_file_download_by_url(&info, target.c_str(), uploaded_.url), -1);
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(DownloadTest, StalledServerTimesOut) {
  setenv("ROSTAVEL_STALL_TIMEOUT", "1", 1);
  StorageSwitches slow;
  // The server reports no error here, it is merely slow: 30000 ms against a stall limit of 1. The
  // -1 has to come from the client giving up.
  slow.chunkDelayMs = 30000;
  server_->SetSwitches(slow);
  STORAGE_SERVER_INFO info = Info();
  EXPECT_EQ(rostavel_file_download_by_id(&info, Local("slow.bin").c_str(), uploaded_.id), -1);
  EXPECT_FALSE(std::filesystem::exists(Local("slow.bin")));
}

TEST_F(DownloadTest, RedirectsAreFollowedByGetsOnly) {
  STORAGE_SERVER_INFO info = Info();
  std::string upload = MakeFile("again.bin", 1000);
  StorageSwitches redirect;
  redirect.redirectOnce = true;
  server_->SetSwitches(redirect);
  EXPECT_EQ(rostavel_file_download_by_id(&info, Local("moved.bin").c_str(), uploaded_.id), 0);
  EXPECT_EQ(ReadFile(Local("moved.bin")), ReadFile(source_));
  // Two entries: the request that was answered with a redirect and the one that followed it.
  EXPECT_EQ(RequestsTo("downloadFile").size(), 2u);
  // An upload treats the redirect as a failure; the single request below shows that the file is
  // not sent a second time.
  EXPECT_EQ(rostavel_file_upload(&info, upload.c_str(), nullptr, nullptr), -1);
  EXPECT_EQ(RequestsTo("httpFileUpload").size(), 1u);
}

TEST_F(DownloadTest, FileTakesItsNameOnlyWhenWhole) {
  // Only the path is given; both counters start from their default of 0.
  FinalNameWatch watch{Local("whole.bin")};
  STORAGE_SERVER_INFO info = Info();
  info.progress = &FinalNameWatch::Record;
  info.progressData = &watch;
  ASSERT_EQ(rostavel_file_download_by_id(&info, watch.path.c_str(), uploaded_.id), 0);
  // Guards the next check: if the callback had not run, seen would be 0 without proving anything.
  EXPECT_GT(watch.calls, 1);
  EXPECT_EQ(watch.seen, 0);
  EXPECT_EQ(ReadFile(watch.path), ReadFile(source_));
  EXPECT_EQ(Entries(), (std::set<std::string>{"server", "source.bin", "whole.bin"}));
  // A download that replaces a file does so in one step.
  std::ofstream(watch.path) << "old";
  watch.calls = 0;
  // The callback is still registered, but whole.bin now exists from the start, so the watch moves
  // to a name that is not created.
  watch.path = Local("none.bin");
  ASSERT_EQ(rostavel_file_download_by_id(&info, Local("whole.bin").c_str(), uploaded_.id), 0);
  EXPECT_EQ(ReadFile(Local("whole.bin")), ReadFile(source_));
}

TEST_F(DownloadTest, RedirectsAreBoundedAndStayOnHttp) {
  // With the configured token the download is the only request.
  setenv("ROSTAVEL_DEFAULT_TOKEN", server_->options().token.c_str(), 1);
  STORAGE_SERVER_INFO info = Info();
  info.user[0] = '\0';
  info.password[0] = '\0';
  StorageSwitches loop;
  // Each answer is another redirect, so the call can end only by the client's own limit, and
  // reaching it counts as failure.
  loop.redirectAlways = true;
  server_->SetSwitches(loop);
  EXPECT_EQ(rostavel_file_download_by_id(&info, Local("loop.bin").c_str(), uploaded_.id), -1);
  EXPECT_EQ(RequestsTo("downloadFile").size(), 6u);  // the request and five redirects
  EXPECT_FALSE(std::filesystem::exists(Local("loop.bin")));

  // A listener that no other scheme may reach.
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(listener, 0);
  // Zeroed, so the port is 0 and the system picks a free one at bind; getsockname below reads back
  // which one it was.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length), 0);
  const std::string other = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
  std::ofstream(Local("secret.txt")) << "local secret";
  for (const std::string& location : {"ftp://" + other + "/x", "file://" + Local("secret.txt")}) {
    StorageSwitches away;
    away.redirectTo = location;
    server_->SetSwitches(away);
    EXPECT_EQ(rostavel_file_download_by_id(&info, Local("away.bin").c_str(), uploaded_.id), -1) << location;
    EXPECT_FALSE(std::filesystem::exists(Local("away.bin"))) << location;
  }
  // The listener is non-blocking: with no connection waiting, accept returns -1 at once instead of
  // hanging the test. A client that had followed the ftp redirect would be waiting in the queue
  // and give a valid descriptor.
  EXPECT_LT(accept(listener, nullptr, nullptr), 0);  // nobody connected
  close(listener);
}

TEST_F(DownloadTest, NoServerFails) {
  // Filled while the server still runs; the record keeps its address, so the call goes to a port
  // that no longer answers.
  STORAGE_SERVER_INFO info = Info();
  server_.reset();
  EXPECT_EQ(rostavel_file_download_by_id(&info, Local("x.bin").c_str(), uploaded_.id), -1);
  EXPECT_FALSE(std::filesystem::exists(Local("x.bin")));
}

TEST_F(DownloadTest, UnwritableTargetFails) {
  STORAGE_SERVER_INFO info = Info();
  // The folders no/such do not exist, so the target cannot be created there.
  EXPECT_EQ(rostavel_file_download_by_id(&info, Local("no/such/folder.bin").c_str(), uploaded_.id), -1);
}

TEST_F(DownloadTest, ServerPathMustStartWithSlash) {
  // Joined after the port, anything else would name another host, and the
  // token would go there.
  STORAGE_SERVER_INFO info = Info();
  for (const char* path : {"@127.0.0.2/fennow/x?id=1", ".example/x?id=1", ""}) {
    EXPECT_EQ(rostavel_file_download_by_url(&info, Local("x.bin").c_str(), path), -1) << path;
    EXPECT_EQ(rostavel_get_thumbnail_by_url(&info, Local("x.bin").c_str(), path), -1) << path;
  }
  EXPECT_TRUE(RequestsTo("downloadFile").empty());
  EXPECT_TRUE(RequestsTo("getThumbnail").empty());
  EXPECT_FALSE(std::filesystem::exists(Local("x.bin")));
}

TEST_F(DownloadTest, PathWithoutQueryIsStillSent) {
  STORAGE_SERVER_INFO info = Info();
  // The client adds "&token=" without looking for a "?", so the token lands in the path and the
  // call fails, but the request does go out.
  EXPECT_EQ(rostavel_file_download_by_url(&info, Local("x.bin").c_str(), "/fennow/services/rest/CRL/downloadFile"),
            -1);
  bool seen = false;
  for (const StorageRequest& r : server_->Requests()) {
    // rfind with position 0 tests only the start of the target, so this is a prefix check.
    if (r.target.rfind("/fennow/services/rest/CRL/downloadFile&token=", 0) == 0) seen = true;
  }
  EXPECT_TRUE(seen);
}

TEST_F(DownloadTest, RequiredArgumentsMissingSendNothing) {
  STORAGE_SERVER_INFO info = Info();
  std::string out = Local("x.bin");
  EXPECT_EQ(rostavel_file_download_by_id(nullptr, out.c_str(), "a"), -1);
  EXPECT_EQ(rostavel_file_download_by_id(&info, nullptr, "a"), -1);
  EXPECT_EQ(rostavel_file_download_by_id(&info, out.c_str(), nullptr), -1);
  EXPECT_EQ(rostavel_file_download_by_url(&info, out.c_str(), nullptr), -1);
  EXPECT_EQ(rostavel_get_thumbnail_by_id(&info, nullptr, "a"), -1);
  EXPECT_EQ(rostavel_get_thumbnail_by_url(&info, out.c_str(), nullptr), -1);
  // The whole log is empty, logins included: arguments are checked before the client contacts the
  // server.
  EXPECT_TRUE(server_->Requests().empty());
}

}  // namespace
