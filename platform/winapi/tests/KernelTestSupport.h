// Shared pieces of the kernel, process, registry and module tests: a
// private object folder and registry file per test, and the helper program.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "helpers/ArgvDump.h"
#include "winapi/kernel.h"
#include "winapi/process.h"

// Every test gets its own named-object folder and registry file, inherited
// by the processes it starts, so parallel tests never meet.
class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kavrel-kernel-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    setenv("KAVREL_OBJECTS_DIR", (folder_ + "/objects").c_str(), 1);
    setenv("KAVREL_REGISTRY", (folder_ + "/registry").c_str(), 1);
  }
  void TearDown() override {
    for (HANDLE process : started_) {
      TerminateProcess(process, 0);
      WaitForSingleObject(process, 5000);
      CloseHandle(process);
    }
    unsetenv("KAVREL_OBJECTS_DIR");
    unsetenv("KAVREL_REGISTRY");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  static std::string BinFolder() {
    return std::filesystem::canonical("/proc/self/exe").parent_path().string();
  }
  static std::string HelperPath() { return BinFolder() + "/ProcessTestChild"; }

  // Starts the helper with these arguments (no blanks or quotes in them);
  // the test ends it at tear-down if it still runs.
  PROCESS_INFORMATION StartHelper(const std::vector<std::string>& args) {
    std::string line = "\"" + HelperPath() + "\"";
    for (const std::string& arg : args) line += " " + arg;
    PROCESS_INFORMATION info{};
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    EXPECT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
    if (info.hThread != 0) CloseHandle(info.hThread);
    if (info.hProcess != 0) started_.push_back(info.hProcess);
    return info;
  }

  // A name no other test uses.
  static std::string Unique(const char* base) { return std::string(base) + "_" + std::to_string(getpid()); }

  // The items an argument dump holds: argv[0..], then the command line.
  static std::vector<std::string> ReadDump(const std::string& path) { return ReadArgvDump(path); }

  std::string folder_;
  std::vector<HANDLE> started_;
};
