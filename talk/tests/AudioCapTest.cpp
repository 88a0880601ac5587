// The recorder against real files: names, roll-over, folders, no overwrite
// and the WAV head of the codecs that have one.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "CAudioCap.h"
#include "MakeDirs.h"
#include "winapi/TestClock.h"

namespace fs = std::filesystem;

class AudioCapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/audiocap-XXXXXX";
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override {
    TestClock_Disable();
    fs::remove_all(folder_);
  }
  static std::string Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }
  std::string folder_;
};

TEST_F(AudioCapTest, RollsOverPastTheLimitWithEachFilesOwnTick) {
  // Past 24.8 days of uptime the tick prints as a negative number.
  TestClock_Enable(0x80000010u);
  CAudioCap cap(1000);
  cap.Init(folder_ + "/a/b\\c", "gate", "G722");
  ASSERT_TRUE(fs::is_directory(folder_ + "/a/b/c"));
  ASSERT_TRUE(cap.Open());
  const std::string first = cap.FilePath();
  EXPECT_EQ(folder_ + "/a/b/c/gate_-2147483632(G722).wav", first);
  const std::string block(600, 'x');
  cap.Write(block.data(), 600);
  TestClock_Advance(5);
  cap.Write(block.data(), 600);  // crosses the limit: still the old file
  const std::string second = cap.FilePath();
  EXPECT_EQ(folder_ + "/a/b/c/gate_-2147483627(G722).wav", second);
  cap.Write("yz", 2);
  cap.Write(nullptr, 5);
  cap.Close();
  cap.Write("lost", 4);
  EXPECT_EQ(std::string(1200, 'x'), Read(folder_ + "/a/b/c/gate_-2147483632(G722).wav"));
  EXPECT_EQ("yz", Read(folder_ + "/a/b/c/gate_-2147483627(G722).wav"));
}

TEST_F(AudioCapTest, DeviceNamesStayInTheFolderAndFilesAreNeverReplaced) {
  TestClock_Enable(42);
  struct Case {
    const char* device;
    const char* file;
  } cases[] = {{"../../etc/x", "______etc_x_42(PCM).wav"}, {"a\\b", "a_b_42(PCM).wav"}, {"..", "___42(PCM).wav"}};
  for (const Case& c : cases) {
    CAudioCap cap;
    cap.Init(folder_, c.device, "PCM");
    ASSERT_TRUE(cap.Open());
    EXPECT_EQ(folder_ + "/" + c.file, cap.FilePath()) << c.device;
  }
  // The same name again: the older file keeps its bytes.
  std::ofstream(folder_ + "/old_42(G711A).wav") << "kept";
  CAudioCap cap;
  cap.Init(folder_, "old", "G711A");
  ASSERT_TRUE(cap.Open());
  EXPECT_EQ(folder_ + "/old_42(G711A)-1.wav", cap.FilePath());
  cap.Write("\x01\x02\x03", 3);
  cap.Close();
  EXPECT_EQ("kept", Read(folder_ + "/old_42(G711A).wav"));
  const std::string wav = Read(folder_ + "/old_42(G711A)-1.wav");
  ASSERT_EQ(47u, wav.size());
  EXPECT_EQ("RIFF", wav.substr(0, 4));
  EXPECT_EQ(6, wav[20]);  // A-law
  EXPECT_EQ(3, wav[40]);  // data bytes
  EXPECT_EQ("\x01\x02\x03", wav.substr(44));
}

// A device name longer than a file name may be: the name is cut at a whole
// character and the recording is written.
TEST_F(AudioCapTest, ALongDeviceNameIsCutSoTheRecordingIsWritten) {
  TestClock_Enable(42);
  const std::string gbk = "\xC4\xCF\xC3\xC5";  // 南门
  for (const std::string& device : {std::string(300, 'd'), "x" + [&] {
         std::string s;
         for (int i = 0; i < 150; ++i) s += gbk;
         return s;
       }()}) {
    CAudioCap cap;
    cap.Init(folder_, device, "G711U");
    ASSERT_TRUE(cap.Open()) << cap.FilePath();
    cap.Write("ab", 2);
    cap.Close();
    const std::string name = fs::path(cap.FilePath()).filename().string();
    EXPECT_LE(name.size() + 4, 255u) << "room for a repeated name's number";
    EXPECT_EQ(name.substr(name.size() - 14), "_42(G711U).wav");
    EXPECT_EQ(device.compare(0, name.size() - 14, name, 0, name.size() - 14), 0) << "a prefix of the device name";
    if (device[0] == 'x') {
      EXPECT_EQ((name.size() - 14 - 1) % 2, 0u) << "cut at a whole character";
    }
    EXPECT_EQ(Read(cap.FilePath()).substr(44), "ab");
  }
}

TEST_F(AudioCapTest, FoldersAreMadeWithParentsAndRelativeNamesUnderTheCurrentFolder) {
  ASSERT_EQ(0, chdir(folder_.c_str()));
  EXPECT_TRUE(talk::MakeDirs("bare"));
  EXPECT_TRUE(talk::MakeDirs("rel/one\\two/"));
  EXPECT_TRUE(talk::MakeDirs(folder_ + "/abs/x/y"));
  EXPECT_TRUE(fs::is_directory(folder_ + "/bare"));
  EXPECT_TRUE(fs::is_directory(folder_ + "/rel/one/two"));
  EXPECT_TRUE(fs::is_directory(folder_ + "/abs/x/y"));
  std::ofstream(folder_ + "/file") << "x";
  EXPECT_FALSE(talk::MakeDirs(folder_ + "/file/sub"));
  // A recorder whose folder cannot be made opens nothing and drops its writes.
  CAudioCap cap;
  cap.Init(folder_ + "/file/sub", "gate", "G722");
  EXPECT_FALSE(cap.Open());
  cap.Write("x", 1);
}
