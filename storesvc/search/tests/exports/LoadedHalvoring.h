// The shipped library as its callers load it: opened with dlopen from the
// test's folder, functions bound by ordinal, its log written to a file of
// the test's own (the library reads "log4cxx.properties" from the working
// folder).
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "winapi/exports.h"

class LoadedHalvoring : public ::testing::Test {
 protected:
  using InitFn = int32_t (*)();
  using CreateFn = int32_t (*)(void**);
  using HandleFn = int32_t (*)(void*);

  // Opens the library, starts it with `init` and creates a handle with the
  // `create` export (record search by default).
  void Load(const std::string& name, uint32_t init, uint32_t create = 3) {
    namespace fs = std::filesystem;
    const fs::path lib = fs::read_symlink("/proc/self/exe").parent_path() / "libhalvoring.so";
    dir_ = fs::temp_directory_path() / ("halvoring_" + name + "_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    std::ofstream(dir_ / "log4cxx.properties")
        << "log4j.rootLogger=TRACE, file\nlog4j.appender.file=org.apache.log4j.FileAppender\n"
           "log4j.appender.file.File=" << (dir_ / "test.log").string() << "\n"
           "log4j.appender.file.layout=org.apache.log4j.PatternLayout\n"
           "log4j.appender.file.layout.ConversionPattern=%p %c - %m%n\n";
    fs::current_path(dir_);
    module_ = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr) << dlerror();
    ASSERT_EQ(fn<InitFn>(init)(), 0);
    ASSERT_EQ(fn<CreateFn>(create)(&handle_), 0);
  }
  // Destroys the handle (unless the test did) with `destroy`, stops the
  // library with `uninit`.
  void Unload(uint32_t uninit, uint32_t destroy = 4) {
    namespace fs = std::filesystem;
    if (module_ != nullptr) {
      if (handle_ != nullptr) {
        EXPECT_EQ(fn<HandleFn>(destroy)(handle_), 0);
      }
      fn<InitFn>(uninit)();
      dlclose(module_);
    }
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir_);
  }

  template <class F>
  F fn(uint32_t ordinal) {
    void* p = KavrelFindOrdinal(module_, ordinal);
    EXPECT_NE(p, nullptr) << "ordinal " << ordinal;
    return reinterpret_cast<F>(p);
  }
  std::string log() const {
    std::ifstream in(dir_ / "test.log");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  std::filesystem::path dir_;
  void* module_ = nullptr;
  void* handle_ = nullptr;
};
