// Collects the library's log lines of one test in a file of its own.
//
// Outside a capture the test programs log nowhere: the default rolling file
// appender of log4cxx 1.0.0 trips AddressSanitizer (new-delete-type-mismatch
// inside the library) when it is destroyed, so no test creates one.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "mirrel/mirrel.h"

namespace storesvc::logtest {

inline void openQuietLog() {
  const std::filesystem::path props =
      std::filesystem::temp_directory_path() / ("halvoring_quiet_" + std::to_string(getpid()) + ".properties");
  std::ofstream(props) << "log4j.rootLogger=OFF\n";
  mirrel_open(props.c_str());
  std::error_code ec;
  std::filesystem::remove(props, ec);
}

class QuietLogEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { openQuietLog(); }
};

inline ::testing::Environment* const kQuietLog = ::testing::AddGlobalTestEnvironment(new QuietLogEnvironment);

class LogCapture {
 public:
  LogCapture() {
    static int serial = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("halvoring_log_" + std::to_string(getpid()) + "_" + std::to_string(serial++));
    std::filesystem::create_directories(dir_);
    std::ofstream props(dir_ / "log.properties");
    props << "log4j.rootLogger=TRACE, file\n"
             "log4j.appender.file=org.apache.log4j.FileAppender\n"
             "log4j.appender.file.File="
          << (dir_ / "test.log").string()
          << "\n"
             "log4j.appender.file.layout=org.apache.log4j.PatternLayout\n"
             "log4j.appender.file.layout.ConversionPattern=%p %c - %m%n\n";
    props.close();
    mirrel_open((dir_ / "log.properties").c_str());
  }
  ~LogCapture() {
    openQuietLog();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::string text() const {
    std::ifstream in(dir_ / "test.log", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // True when a line of log4cxx level `level` (TRACE = 1 ... ERROR = 5)
  // holds `part`.
  bool has(const std::string& level, const std::string& part) const {
    std::istringstream lines(text());
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(level + " SEARCHRECORD - ", 0) == 0 && line.find(part) != std::string::npos) return true;
    }
    return false;
  }
  bool contains(const std::string& part) const { return text().find(part) != std::string::npos; }

 private:
  std::filesystem::path dir_;
};

}  // namespace storesvc::logtest
