// The URL-protocol program lookup against a test registry, and starting
// the program it finds with the parameter text the callers build.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ArgvDump.h"
#include "common/ProtocolHelpers.h"
#include "winapi/process.h"
#include "winapi/registry.h"

namespace {

// Gives each test its own temporary folder with a registry in it, so registrations do not carry
// over from one test to the next.
class ProtocolHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kavrel-protocol-test-XXXXXX";
    // mkdtemp writes the final name into pattern, which therefore has to be a writable array.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    setenv("KAVREL_REGISTRY", (folder_ + "/registry").c_str(), 1);
    // The child program is expected in the same folder as the running test binary.
    helper_ = std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/ProcessTestChild";
  }
  void TearDown() override {
    unsetenv("KAVREL_REGISTRY");
    // The overload with an error code does not throw, so a failed removal cannot fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Writes the command as the key's default value, the one GetProtocolExePath reads. The size
  // passed counts the terminator.
  static void Register(const char* scheme, const std::string& command) {
    HKEY key = 0;
    std::string subKey = std::string(scheme) + "\\shell\\open\\command";
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                             static_cast<DWORD>(command.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  // Runs the program with the parameters and returns what it received:
  // its arguments, then its command line.
  std::vector<std::string> RunAndDump(const std::string& program, const std::string& parameters) {
    std::string dump = folder_ + "/argv";
    // Removes the dump of the run before, or the loop below could take its items for the new ones.
    unlink(dump.c_str());
    // Set only around the start: the child gets the path through its environment.
    setenv("PROCESS_TEST_ARGV_OUT", dump.c_str(), 1);
    // ShellExecuteA reports success by a value above 32.
    EXPECT_GT(ShellExecuteA(0, "open", program.c_str(), parameters.c_str(), nullptr, 1), 32u);
    unsetenv("PROCESS_TEST_ARGV_OUT");
    std::vector<std::string> items;
    // The child runs on its own, so its dump is polled for up to 250 * 20 ms, about five seconds,
    // until all three items are there.
    for (int attempt = 0; attempt < 250 && items.size() < 3; ++attempt) {
      usleep(20000);
      items = ReadArgvDump(dump);
    }
    return items;
  }

  std::string folder_;
  std::string helper_;
};

TEST_F(ProtocolHelpersTest, FindsTheProgramAndHandsItTheParametersByteForByte) {
  // The registration names the program with ".exe", as the lookup expects;
  // the program file itself has no ending.
  Register("qortest", "\"" + helper_ + ".exe\" \"%1\"");
  std::string program = GetProtocolExePath("qortest\\shell\\open\\command");
  ASSERT_EQ(program, helper_ + ".exe");

  // Blanks, quotes, backslashes, markup and bytes that are not UTF-8 must all arrive unchanged.
  const std::string cases[] = {
      "qorkavrel://VersionTag:ketmo2.0;ParentWnd:66048;Reqtype:playback;",
      "-T -sf /data/pic s/a b.jpg -sx  /data/pic s/a b.jpg.xml  -ex ExID:3 -h 1234",
      "\"-i:a\" \"-f:6\" \"-sp:plate=0&type=0\"  \"-m:x\" say \\\"hi\\\" C:\\dir\\",
      "Gaverlin://<QorProtocol><Version>1</Version><UserData>a;b c</UserData></QorProtocol>",
      "\xC6\xBD\xCC\xA8\xB2\xA5\xB7\xC5\xC6\xF7;'%;",
  };
  for (const std::string& parameters : cases) {
    std::vector<std::string> got = RunAndDump(program, parameters);
    ASSERT_EQ(got.size(), 3u) << parameters;
    // The whole parameter text arrives as one argument, not split at its blanks.
    EXPECT_EQ(got[1], parameters);
    // The command line names the file without ".exe", in quotes, then one blank and the untouched
    // parameters.
    EXPECT_EQ(got[2], "\"" + helper_ + "\" " + parameters);
  }
}

TEST_F(ProtocolHelpersTest, RegistrationsThatNameNoProgramGiveNothing) {
  // Each row breaks one condition of the lookup. The last has 300 filler characters, which alone
  // exceed its 256-byte buffer, so the value is not read.
  struct Case {
    const char* scheme;
    std::string command;
  } cases[] = {
      {"unquoted", helper_ + ".exe %1"},            // loses its first character
      {"capitals", "\"" + helper_ + ".EXE\" \"%1\""},  // no lower-case "exe"
      {"missing", "\"" + folder_ + "/Gone.exe\" \"%1\""},
      {"long", "\"" + helper_ + ".exe\" \"" + std::string(300, 'x') + "\""},
  };
  for (const Case& c : cases) {
    Register(c.scheme, c.command);
    EXPECT_EQ(GetProtocolExePath((std::string(c.scheme) + "\\shell\\open\\command").c_str()), "") << c.scheme;
  }
  // A key that was not registered and a null key name both give an empty string.
  EXPECT_EQ(GetProtocolExePath("absent\\shell\\open\\command"), "");
  EXPECT_EQ(GetProtocolExePath(nullptr), "");
}

TEST_F(ProtocolHelpersTest, IsFileExistTellsFilesFromFolders) {
  EXPECT_TRUE(IsFileExist(folder_.c_str(), false));
  // With filesOnly set, an existing folder counts as absent.
  EXPECT_FALSE(IsFileExist(folder_.c_str(), true));
  EXPECT_TRUE(IsFileExist(helper_.c_str(), true));
  // The file on disk has no ending, yet the name with ".exe" is found too; the lookup test above
  // depends on this.
  EXPECT_TRUE(IsFileExist((helper_ + ".exe").c_str(), true));
  EXPECT_FALSE(IsFileExist((folder_ + "/none").c_str(), false));
  EXPECT_FALSE(IsFileExist(nullptr, false));
}

}  // namespace
