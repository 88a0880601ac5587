// The registration program run as a process of its own, from a copy in a
// temp folder (its list and log live beside it), against a temp registry.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "winapi/registry.h"

// Run passes this to the child, which is how the setenv in SetUp reaches it.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Has to equal the keyRoot that ToolPaths::FromProgram builds; if only one of them changes, Md5Of
// finds no key.
const std::string kKeyRoot = "ToolsMd5_{1FEED0B5-D7AF-4e18-BE57-F7R10E0A9615}";

// A file that can't be opened reads as an empty string, so a check that some text is absent passes
// then too.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The temporary stream closes at the end of the statement, so the content is written out before a
// child process reads it.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class YelvarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X in place, so this must be a writable array and not a pointer to
    // a literal.
    char pattern[] = "/tmp/kavrel-yelvar-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    setenv("KAVREL_REGISTRY", (dir_ / "registry").c_str(), 1);
    // The built program must lie in the test binary's folder. Running a copy makes the child's own
    // /proc/self/exe point into dir_, so it looks for Yelvar.xml there.
    fs::path built = fs::read_symlink("/proc/self/exe").parent_path() / "Yelvar";
    fs::copy_file(built, dir_ / "Yelvar");
    WriteFile(dir_ / "Yelvar.xml", "<Tools>\n  <RegKey></RegKey>\n</Tools>\n");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Gives the exit code, or -1 when the child ended by a signal. No shell is involved, so blanks
  // and quotes in an argument arrive unchanged.
  int Run(const std::vector<std::string>& args) {
    std::string program = (dir_ / "Yelvar").string();
    std::vector<char*> argv{program.data()};
    // argv holds pointers into these strings, so they must stay alive and unmoved until the spawn.
    std::vector<std::string> copies(args);
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Failures come back as marker texts, so a test can compare the result directly with a digest or
  // with "<no key>".
  std::string Md5Of(const std::string& keyName) {
    HKEY key = 0;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, (kKeyRoot + "\\" + keyName).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
      return "<no key>";
    char value[64] = {};
    DWORD size = sizeof value, type = 0;
    LSTATUS got = RegQueryValueExA(key, "md5", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    // 33 is the 32 hex digits plus the terminating null, which the stored size includes.
    if (got != ERROR_SUCCESS || type != REG_SZ || size != 33) return "<bad value>";
    return value;
  }

  // The blank in the folder name makes every install test cover paths with blanks: main takes all
  // the text after "install " as one path.
  fs::path Tool(const std::string& name, const std::string& content) {
    fs::create_directories(dir_ / "tools dir");
    fs::path path = dir_ / "tools dir" / name;
    WriteFile(path, content);
    return path;
  }

  std::string Log() { return ReadFile(dir_ / "logs" / "Yelvar.log"); }
  std::string List() { return ReadFile(dir_ / "Yelvar.xml"); }

  fs::path dir_;
};

TEST_F(YelvarTest, InstallRegistersTheDigestUnderTheNameBeforeTheUnderscore) {
  struct Case { std::string content, md5; } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
  };
  // The second round registers the same name again, so it also shows that a new digest overwrites
  // the old one.
  for (const Case& c : cases) {
    fs::path tool = Tool("player_setup.exe", c.content);
    EXPECT_EQ(Run({"install", tool.string()}), 0);
    EXPECT_EQ(Md5Of("player"), c.md5);
    EXPECT_NE(List().find("<RegKey>player</RegKey>"), std::string::npos) << List();
  }
  EXPECT_NE(Log().find("cInstallTool.Yelvar succeed, exe full path is"), std::string::npos);
}

TEST_F(YelvarTest, ALargeFileGivesTheDigestOfItsWholeContent) {
  // Crosses several 1024-byte blocks and ends inside one; md5sum checks it.
  fs::path tool = Tool("big_tool", std::string(3000, 'a'));
  ASSERT_EQ(Run({"install", tool.string()}), 0);
  std::string expected;
  {
    // The single quotes keep the path one shell word despite its blank.
    FILE* pipe = popen(("md5sum '" + tool.string() + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[128] = {};
    ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
    pclose(pipe);
    // md5sum prints the 32 hex digits first and the file name after them.
    expected.assign(line, 32);
  }
  EXPECT_EQ(Md5Of("big"), expected);
}

TEST_F(YelvarTest, CommandsThatFailExitNonZeroAndSayWhy) {
  fs::path plain = Tool("playersetup.exe", "x");
  fs::path good = Tool("player_setup.exe", "x");
  // A lone "install" is 7 characters, so Install's offset 8 lies past the end and the path is
  // empty, hence the two blanks in "file  not exist". The quoted path fails because the quotes
  // count as part of the name, and playersetup.exe because it has no underscore.
  struct Case { std::vector<std::string> args; std::string logged; } cases[] = {
      {{"register", good.string()}, "command line is invalid, command line:register "},
      {{}, "command line is invalid, command line:"},
      {{"install", "\"" + good.string() + "\""}, "file \"" + good.string() + "\" not exist"},
      {{"install", (dir_ / "tools dir").string()}, "not exist"},
      {{"install"}, "file  not exist"},
      {{"install", plain.string()}, "cInstallTool.Yelvar failed, exe full path is " + plain.string()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.args), 1) << c.logged;
    EXPECT_NE(Log().find(c.logged), std::string::npos) << c.logged << "\n" << Log();
  }
  EXPECT_EQ(Md5Of("playersetup.exe"), "<no key>");
  EXPECT_EQ(Log().find("tool reg key is"), std::string::npos);
}

// main looks for "uninstall" anywhere in the joined command text, so the file name alone selects
// removal. What goes is the tool the list names, cam, and not the file given.
TEST_F(YelvarTest, UninstallInsideAnInstallPathUninstalls) {
  fs::path tool = Tool("cam_setup.exe", "1");
  ASSERT_EQ(Run({"install", tool.string()}), 0);
  fs::path odd = Tool("uninstall_me.exe", "2");
  EXPECT_EQ(Run({"install", odd.string()}), 0);  // recognised as uninstall
  EXPECT_NE(Log().find("cUninstallTool.ToolUnreg succeed"), std::string::npos);
  EXPECT_EQ(Md5Of("cam"), "<no key>");
  EXPECT_EQ(Md5Of("uninstall"), "<no key>");
}

// The list holds one name, so after the second install nothing there leads to first, and its key
// stays in the registry.
TEST_F(YelvarTest, ASecondRegistrationReplacesTheListAndUninstallRemovesOnlyIt) {
  ASSERT_EQ(Run({"install", Tool("first_1.exe", "1").string()}), 0);
  ASSERT_EQ(Run({"install", Tool("second_2.exe", "2").string()}), 0);
  EXPECT_NE(List().find("<RegKey>second</RegKey>"), std::string::npos) << List();
  EXPECT_EQ(List().find("first"), std::string::npos) << List();
  EXPECT_EQ(Run({"uninstall"}), 0);
  EXPECT_EQ(Md5Of("second"), "<no key>");
  // A length of 32 tells a digest from the markers, which are 8 and 11 characters long.
  EXPECT_EQ(Md5Of("first").size(), 32u);
  // Uninstalling leaves the name in the list, so the next run tries the same key again and fails
  // to open it.
  EXPECT_NE(List().find("<RegKey>second</RegKey>"), std::string::npos);
  EXPECT_EQ(Run({"uninstall"}), 1);  // the key is gone already
  EXPECT_NE(Log().find("RegOpenKeyEx failed, key is " + kKeyRoot + "\\second"), std::string::npos);
}

TEST_F(YelvarTest, AListWithoutRegKeyGetsOneAndAMissingListFailsAfterTheValue) {
  WriteFile(dir_ / "Yelvar.xml", "<Tools/>");
  ASSERT_EQ(Run({"install", Tool("a_b", "1").string()}), 0);
  EXPECT_NE(List().find("<RegKey>a</RegKey>"), std::string::npos) << List();
  fs::remove(dir_ / "Yelvar.xml");
  EXPECT_EQ(Run({"install", Tool("late_x", "1").string()}), 1);
  // The registry value is written before the list is saved, so this failed install still leaves
  // its digest behind.
  EXPECT_EQ(Md5Of("late").size(), 32u);
  EXPECT_NE(Log().find("xmlAnaly.Load failed, xml is " + (dir_ / "Yelvar.xml").string()), std::string::npos);
  EXPECT_NE(Log().find("SaveXmlRegKey failed"), std::string::npos);
  EXPECT_EQ(Run({"uninstall"}), 1);
  EXPECT_NE(Log().find("GetRegKey failed"), std::string::npos);
}

// SetUp writes a list whose RegKey is empty, and no install runs before this.
TEST_F(YelvarTest, AnEmptyRegKeyIsNothingToUninstall) {
  EXPECT_EQ(Run({"uninstall"}), 1);
  EXPECT_NE(Log().find("cUninstallTool.ToolUnreg failed"), std::string::npos);
}

}  // namespace
