/*
 * Tests the log by writing through it and then reading the files it produced. Each test prepares
 * the environment or a properties file, opens the log, writes, closes it and inspects what is on
 * disk. The log and the environment variables are shared by the whole process, so a test sets or
 * clears what it depends on before it opens the log.
 */
#include "mirrel/mirrel.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

// The shipped properties file lies beside the test program; the log lands
// in the folder MIRREL_LOG_DIR names, in a rolling file named after the program.
TEST(Mirrel, ShippedPropertiesManyThreadsGbkText) {
  fs::path dir = fs::temp_directory_path() / ("mirrel_test_" + std::to_string(getpid()));
  // Clears anything an earlier run with the same process id may have left, since old lines would
  // be counted too.
  fs::remove_all(dir);
  // Both variables have to be set before mirrel_open, which reads them while it builds the
  // configuration.
  setenv("MIRREL_LOG_DIR", dir.c_str(), 1);
  setenv("MIRREL_PROGRAM", "mirrel_tests", 1);
  ASSERT_EQ(mirrel_open("log4cxx.properties"), 0);

  constexpr int kThreads = 8, kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) {
        mirrel_write(MIRREL_INFO, "MainUI", "<%d>\t<%s>,thread %d line %d", __LINE__, "Test::Run", t, i);
      }
    });
  }
  for (auto& th : threads) th.join();
  // "平台播放器" in GBK, and a line that is already UTF-8.
  mirrel_write(MIRREL_ERROR, "MainUI", "title %s", "\xc6\xbd\xcc\xa8\xb2\xa5\xb7\xc5\xc6\xf7");
  mirrel_write(MIRREL_TRACE, "SEARCHRECORD", "<%s [%d] - %s> <utf8 %s>", "f.cpp", 1, "a::b", "平台");
  // The log is closed before its file is read, so that the appender has finished with it.
  mirrel_close();

  std::string log = ReadAll(dir / "mirrel_tests.log");
  std::set<std::string> seen;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    auto p = line.find("thread ");
    if (p != std::string::npos) seen.insert(line.substr(p));
    if (line.find("title") != std::string::npos) {
      EXPECT_NE(line.find("ERROR"), std::string::npos);
      EXPECT_NE(line.find("MainUI - title 平台播放器"), std::string::npos) << line;
    }
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
  EXPECT_NE(log.find("SEARCHRECORD - <f.cpp [1] - a::b> <utf8 平台>"), std::string::npos);
  EXPECT_NE(log.find("MainUI - <"), std::string::npos);
  fs::remove_all(dir);
}

TEST(Mirrel, MasksASecretForALogLine) {
  EXPECT_STREQ(MaskSecret("abc"), "******");
  EXPECT_STREQ(MaskSecret(""), "");
  EXPECT_STREQ(MaskSecret(nullptr), "");
}

// The folder and name the log layer works out for itself are not handed
// down to programs started later.
TEST(Mirrel, DerivedLogVariablesAreNotInherited) {
  // An earlier test in the same process may have set these, which would hide whether opening the
  // log sets them itself.
  unsetenv("MIRREL_LOG_DIR");
  unsetenv("MIRREL_PROGRAM");
  mirrel_open("log4cxx.properties");
  mirrel_write(MIRREL_INFO, "MainUI", "started");
  EXPECT_EQ(std::getenv("MIRREL_LOG_DIR"), nullptr);
  EXPECT_EQ(std::getenv("MIRREL_PROGRAM"), nullptr);
  mirrel_close();
  // The path is relative, so this expects the current directory to be the program's own folder,
  // where the fallback puts "logs".
  EXPECT_TRUE(fs::exists(fs::path("logs") / "mirrel_tests.log"));
}

// Levels and modules as the configuration sets them: what mirrel_enabled
// says is what reaches the file.
TEST(Mirrel, EnabledFollowsTheConfiguredLevels) {
  fs::path dir = fs::temp_directory_path() / ("mirrel_levels_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path props = dir / "levels.properties";
  // The temporary stream is closed at the end of this statement, so the file is complete when
  // mirrel_open reads it.
  std::ofstream(props) << "log4j.rootLogger=INFO, file\nlog4j.logger.Quiet=OFF\nlog4j.logger.Chatty=TRACE\n"
                          "log4j.appender.file=org.apache.log4j.FileAppender\n"
                          "log4j.appender.file.File=" << (dir / "levels.log").string() << "\n"
                          "log4j.appender.file.layout=org.apache.log4j.PatternLayout\n"
                          "log4j.appender.file.layout.ConversionPattern=%c %m%n\n";
  ASSERT_EQ(mirrel_open(props.c_str()), 0);
  struct Case {
    int level;
    const char* module;
    bool enabled;
  } cases[] = {
      {MIRREL_INFO, "Main", true},   {MIRREL_TRACE, "Main", false}, {MIRREL_ERROR, "Quiet", false},
      {MIRREL_DETAIL, "Chatty", true}, {MIRREL_WARN, "", true},     {MIRREL_DETAIL, nullptr, false},
  };
  // The root threshold is INFO, so "Main" passes at INFO but not at MIRREL_TRACE. OFF silences
  // "Quiet" even for errors, and an empty or null module uses the root logger: WARN passes,
  // MIRREL_DETAIL does not.
  for (const Case& c : cases) {
    const std::string module = c.module != nullptr ? c.module : "(root)";
    EXPECT_EQ(mirrel_enabled(c.level, c.module), c.enabled) << module << " " << c.level;
    // Written whatever mirrel_enabled answered, so that the file shows whether the write itself
    // applies the same rule.
    mirrel_write(c.level, c.module, "line %d of %s", c.level, module.c_str());
  }
  mirrel_close();
  const std::string log = ReadAll(dir / "levels.log");
  for (const Case& c : cases) {
    const std::string module = c.module != nullptr ? c.module : "(root)";
    const std::string line = "line " + std::to_string(c.level) + " of " + module;
    // Level and module together make each line's text unique, so finding it, or not, settles
    // exactly one case.
    EXPECT_EQ(log.find(line) != std::string::npos, c.enabled) << line << "\n" << log;
  }
  fs::remove_all(dir);
}
