// The resume file on disk: its exact bytes, short files, deletion after
// reading and the secrets that are never written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/ReplayFileInfo.h"

namespace fs = std::filesystem;

namespace {

// Each test works in a temporary folder of its own, removed with its contents afterwards. `path_`
// is just a name there until a test writes the file.
class ReplayFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kavrel-replay-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    path_ = (folder_ / kReplayFileName).string();
  }
  void TearDown() override { fs::remove_all(folder_); }
  // A missing file reads as an empty string, which the size check in the caller then reports.
  std::string Bytes() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Copies the four bytes, since an offset into a string need not be aligned for an int. The
  // caller makes sure that `offset + 4` lies within the bytes.
  static int32_t IntAt(const std::string& bytes, size_t offset) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
  }
  // Looks for the first byte that is not zero and wants it past the range; npos, when there is
  // none, is larger than any end. A range running past the end of the file would pass too, so the
  // file size is asserted first.
  static bool ZeroAt(const std::string& bytes, size_t offset, size_t width) {
    return bytes.find_first_not_of('\0', offset) >= offset + width;
  }
  fs::path folder_;
  std::string path_;
};

TEST_F(ReplayFileTest, AFreshRecordResumesNothing) {
  auto info = std::make_unique<REPLAY_FILE_INFO>();
  EXPECT_EQ(info->windowCount, -1);
  // Empty is -1 because 0 is a real cell number.
  for (const REPLAY_CELL_ENTRY& e : info->entries) {
    EXPECT_EQ(e.cell, -1);
    EXPECT_EQ(e.camera.entryNumber, -1);
  }
  info->windowCount = 0;
  EXPECT_EQ(WriteReplayFile(path_, *info), 0);  // nothing to resume: no file
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(ReplayFileTest, RoundTripWithTheExactOffsetsAndNoSecrets) {
  LAUNCH_PLATFORM_DATA session;
  std::strcpy(session.storageAddress, "10.0.0.8");
  session.storagePort = 6600;
  std::strcpy(session.storageUser, "store");
  std::strcpy(session.storagePassword, "store-secret");
  std::strcpy(session.storageToken, "token-secret");
  std::strcpy(session.wsAddress, "10.0.0.9");
  session.wsPort = 80;
  std::strcpy(session.platformUser, "0admin");
  std::strcpy(session.platformData, "data");
  std::strcpy(session.archiveCode, "A01");
  auto info = std::make_unique<REPLAY_FILE_INFO>();
  info->windowCount = 4;
  info->writeTime = 1700000000;
  FillReplaySession(info->session, session);
  // Entry 3, not 0, so that the offsets below also prove the size of one entry.
  REPLAY_CELL_ENTRY& e = info->entries[3];
  e.cell = 3;
  e.begin = 1699990000;
  e.end = 1699999000;
  e.playbackCellMode = 2;
  e.camera.valid = 1;
  std::strcpy(e.camera.indexCode, "33010000001310000003");
  std::strcpy(e.camera.ticket, "ST-ticket");
  std::strcpy(e.camera.loginName, "operator");
  std::strcpy(e.camera.loginPassword, "pw");
  e.camera.platformPort = 443;
  ASSERT_EQ(WriteReplayFile(path_, *info), 1);

  const std::string bytes = Bytes();
  // 8 bytes of counters and 1480 of session make 1488, and 25 entries of 1892 bytes add 47300.
  ASSERT_EQ(bytes.size(), 48788u);
  EXPECT_EQ(IntAt(bytes, 0), 4);
  EXPECT_EQ(IntAt(bytes, 4), 1700000000);
  // The length of 9 takes in the closing zero, so the end of the text is checked too.
  EXPECT_EQ(bytes.substr(8, 9), std::string("10.0.0.8\0", 9));
  EXPECT_EQ(IntAt(bytes, 8 + 32), 6600);
  EXPECT_EQ(bytes.substr(8 + 328, 7), std::string("0admin\0", 7));
  EXPECT_EQ(bytes.substr(8 + 1096, 3), "A01");
  EXPECT_TRUE(ZeroAt(bytes, 8 + 164, 128));   // storage password
  EXPECT_TRUE(ZeroAt(bytes, 8 + 1224, 256));  // storage token
  // 1488 + 5676 = 7164. The camera record starts 16 bytes into the entry, and its index code 68
  // bytes further on, at 7248.
  const size_t entry = 1488 + 3 * 1892;
  EXPECT_EQ(IntAt(bytes, entry), 3);
  EXPECT_EQ(IntAt(bytes, entry + 4), 1699990000);
  EXPECT_EQ(IntAt(bytes, entry + 8), 1699999000);
  EXPECT_EQ(IntAt(bytes, entry + 12), 2);
  EXPECT_EQ(bytes.substr(entry + 16 + 68, 20), "33010000001310000003");
  // Three fields of 128 bytes side by side, from 852 up to 1236 within the camera record.
  for (size_t secret : {852u, 980u, 1108u}) EXPECT_TRUE(ZeroAt(bytes, entry + 16 + secret, 128)) << secret;
  EXPECT_EQ(IntAt(bytes, 1488 + 4 * 1892), -1);  // the next entry is empty
  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  auto back = std::make_unique<REPLAY_FILE_INFO>();
  ASSERT_EQ(ReadReplayFile(path_, *back), 1);
  EXPECT_FALSE(fs::exists(path_));  // read once
  EXPECT_EQ(back->windowCount, 4);
  EXPECT_STREQ(back->entries[3].camera.indexCode, "33010000001310000003");
  EXPECT_STREQ(back->entries[3].camera.ticket, "");
  EXPECT_STREQ(back->session.storagePassword, "");
  EXPECT_EQ(ReadReplayFile(path_, *back), 0);  // gone: the record stays as it was
  EXPECT_EQ(back->windowCount, 4);
}

TEST_F(ReplayFileTest, AShortFileFillsTheBeginningOnly) {
  // Two integers and eight characters make a file of 16 bytes, which ends inside the storage
  // address.
  const int32_t head[2] = {9, 1234};
  {
    // The block closes the stream, so the bytes are in the file before it is read.
    std::ofstream out(path_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(head), sizeof head);
    out.write("10.1.1.1", 8);
  }
  auto info = std::make_unique<REPLAY_FILE_INFO>();
  std::strcpy(info->session.storageAddress, "keep-this-tail");
  std::strcpy(info->session.storageUser, "untouched");
  ASSERT_EQ(ReadReplayFile(path_, *info), 1);
  EXPECT_EQ(info->windowCount, 9);
  EXPECT_EQ(info->writeTime, 1234);
  // Eight characters of "keep-this-tail" are replaced and the six of "s-tail" remain; no closing
  // zero is added where the file ends.
  EXPECT_EQ(std::string(info->session.storageAddress, 14), "10.1.1.1s-tail");
  EXPECT_STREQ(info->session.storageUser, "untouched");
  EXPECT_EQ(info->entries[0].cell, -1);
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(ReplayFileTest, AnOldFileWithWideRightsBecomesTheOwnersOnly) {
  std::ofstream(path_) << "old";
  // Set explicitly, because the rights of a newly created file depend on the umask.
  fs::permissions(path_, fs::perms::all);
  auto info = std::make_unique<REPLAY_FILE_INFO>();
  // A count of 1 is enough for a file to be written although each entry is still empty; 0 would
  // write none.
  info->windowCount = 1;
  ASSERT_EQ(WriteReplayFile(path_, *info), 1);
  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The full size shows that the three old bytes were replaced, not added to.
  EXPECT_EQ(fs::file_size(path_), 48788u);
}

}  // namespace
