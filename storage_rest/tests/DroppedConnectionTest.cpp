// Connections cut mid-transfer by the stand-in server running as its own
// process: a clear failure, and no partial file passes for a complete one.
#include "StorageFixture.h"
#include "TestbedProcess.h"

namespace {

// Transfers files to and from a server in a separate process that can be told to cut a connection
// after a given number of bytes. A test starts a TestbedProcess with Args, checks that it reports
// a port, and addresses it through InfoFor instead of the fixture's Info. Uploaded files land in
// the folder "remote", which the upload test inspects once the process has stopped.
class DroppedConnectionTest : public StorageFixture {
 protected:
  void SetUp() override {
    StorageFixture::SetUp();
    server_.reset();  // this suite uses the server process instead
    // A folder of its own, so that the emptiness check after a cut upload sees nothing but what
    // this process stored.
    std::filesystem::create_directory(dir_ / "remote");
  }

  std::vector<std::string> Args(std::vector<std::string> extra) const {
    std::vector<std::string> args = {"--root", (dir_ / "remote").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }

  static STORAGE_SERVER_INFO InfoFor(int port) {
    STORAGE_SERVER_INFO info;
    // Clears the progress callback and its data too, so a test without a callback does not pass on
    // stray pointers.
    std::memset(&info, 0, sizeof(info));
    std::strcpy(info.ip, "127.0.0.1");
    info.port = port;
    std::strcpy(info.user, "admin");
    std::strcpy(info.password, "admin");
    return info;
  }
};

TEST_F(DroppedConnectionTest, ServerProcessServesAWholeRoundTrip) {
  TestbedProcess process(Args({}));
  ASSERT_GT(process.port(), 0);
  std::string path = MakeFile("whole.bin", 2 * 1024 * 1024);
  STORAGE_SERVER_INFO info = InfoFor(process.port());
  STORAGE_UPLOAD_RESULT result{};
  ASSERT_EQ(rostavel_file_upload(&info, path.c_str(), nullptr, &result), 0);
  ASSERT_EQ(rostavel_file_download_by_url(&info, Local("back.bin").c_str(), result.url), 0);
  EXPECT_EQ(ReadFile(Local("back.bin")), ReadFile(path));
  EXPECT_TRUE(process.Stop());
}

TEST_F(DroppedConnectionTest, MidUploadFailsAndStoresNothing) {
  // The cut comes after 512 KiB of a 4 MiB file, an eighth of the way through.
  TestbedProcess process(Args({"--drop-upload-after", "524288"}));
  ASSERT_GT(process.port(), 0);
  std::string path = MakeFile("cut.bin", 4 * 1024 * 1024);
  STORAGE_SERVER_INFO info = InfoFor(process.port());
  STORAGE_UPLOAD_RESULT result{};
  EXPECT_EQ(rostavel_file_upload(&info, path.c_str(), nullptr, &result), -1);
  EXPECT_STREQ(result.ret, "");
  // Stopped before the folder is inspected, so the process cannot still be changing it.
  EXPECT_TRUE(process.Stop());
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "remote"));
}

TEST_F(DroppedConnectionTest, MidDownloadLeavesNoPartialFile) {
  TestbedProcess process(Args({"--drop-download-after", "300000"}));  // uploads are not cut
  ASSERT_GT(process.port(), 0);
  std::string path = MakeFile("source.bin", 2 * 1024 * 1024);
  STORAGE_SERVER_INFO info = InfoFor(process.port());
  STORAGE_UPLOAD_RESULT uploaded{};
  ASSERT_EQ(rostavel_file_upload(&info, path.c_str(), nullptr, &uploaded), 0);
  ProgressLog log;
  info.progress = &ProgressLog::Record;
  info.progressData = &log;
  EXPECT_EQ(rostavel_file_download_by_id(&info, Local("cut.bin").c_str(), uploaded.id), -1);
  EXPECT_FALSE(std::filesystem::exists(Local("cut.bin")));
  ASSERT_FALSE(log.calls.empty());
  // The cut at 300000 of 2097152 bytes leaves the last report short of the total.
  EXPECT_LT(log.calls.back().dlNow, log.calls.back().dlTotal);
}

}  // namespace
