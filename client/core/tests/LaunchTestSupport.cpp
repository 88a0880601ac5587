/*
 * Gives the tests temporary folders, file access and a log they can read back. The log opens
 * during static initialisation, in a folder named after the process id, and LogText later reads
 * the file there.
 */
#include "LaunchTestSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "core/LaunchPlatformData.h"
#include "mirrel/mirrel.h"

namespace fs = std::filesystem;

namespace launchtest {
namespace {

const char kProgram[] = "kavrel_core_tests";

// Every process of these tests logs into a folder of its own, so a test can
// read back exactly what it wrote.
struct ProcessLog {
  fs::path folder;
  ProcessLog() {
    folder = fs::temp_directory_path() / ("kavrel_core_log_" + std::to_string(getpid()));
    fs::create_directories(folder);
    setenv("MIRREL_LOG_DIR", folder.c_str(), 1);
    setenv("MIRREL_PROGRAM", kProgram, 1);
    mirrel_open("log4cxx.properties");
  }
  ~ProcessLog() {
    // Closed before its folder is removed.
    mirrel_close();
    // With an error code remove_all reports failure instead of throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

ProcessLog& Log() {
  // Built on first use, so LogText works whatever the order of static initialisation.
  static ProcessLog log;
  return log;
}

// Opened before any test writes a line.
[[maybe_unused]] const bool g_logOpened = (Log(), true);

}  // namespace

TempFolder::TempFolder() {
  std::random_device random;
  // The random number keeps several folders of one process apart.
  path_ = fs::temp_directory_path() /
          ("kavrel_core_test_" + std::to_string(getpid()) + "_" + std::to_string(random()));
  fs::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A file that cannot be opened reads as empty text.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string LogText() { return ReadFile(Log().folder / (std::string(kProgram) + ".log")); }

void ResetLaunchPlatformData() {
  CLaunchPlatformLock lock;
  lock.Data() = LAUNCH_PLATFORM_DATA{};
}

}  // namespace launchtest
