// Shared set-up of the picture tests: a temporary folder holding the
// registry, the work archive's store and the files, and a camera record.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TestSandbox.h"
#include "common/StringConv.h"
#include "core/TaskInfoMgr.h"
#include "winapi/registry.h"

// Gives each test a new temporary folder and points the registry, the archive root and the file
// helpers into it. A derived fixture calls this SetUp first, because dir_ is empty before it, and
// this TearDown last, because it deletes the folder. The camera list is a singleton that outlives
// the test, so SetUp adds cam-1 and TearDown clears the list for the next one.
class PicturesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pictures_test_XXXXXX";
    // mkdtemp writes the final name over the X characters, so the pattern must be a writable
    // array.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    SandboxRegistry(dir_ / "registry");
    // The window layer reads its folders once per process.
    ProcessSandbox();
    setenv("ELMSCAR_ROOT", (dir_ / "elmscar").c_str(), 1);
    std::filesystem::create_directories(dir_ / "shots");
    TASK_BEGIN_INFO camera;
    camera.valid = 1;
    CopyText(camera.indexCode, "cam-1");
    CopyText(camera.cameraName, Utf8ToAnsi("东门 入口").c_str());
    CopyText(camera.longitude, "120.15");
    CopyText(camera.latitude, "30.28");
    CTaskInfoMgr::GetInstance()->AddTaskInfo(camera);
  }

  void TearDown() override {
    CTaskInfoMgr::GetInstance()->Clear();
    std::filesystem::remove_all(dir_);
    unsetenv("ELMSCAR_ROOT");
  }

  // N is deduced from the array, so the copy can't overrun the field; a longer text is cut to N -
  // 1 characters and still terminated.
  template <size_t N>
  static void CopyText(char (&field)[N], const char* text) {
    std::snprintf(field, N, "%s", text);
  }

  std::string MakeFile(const std::string& relative, const std::string& bytes) {
    std::filesystem::path path = dir_ / relative;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete when its
    // path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

 public:
  static std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // A file that doesn't exist reads as an empty string, which lets a test poll for it.
    text << in.rdbuf();
    return text.str();
  }

 protected:
  // Writes the default value of a registry key.
  static void RegisterValue(HKEY root, const char* key, const char* name, const std::string& value) {
    HKEY handle = 0;
    ASSERT_EQ(RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr), ERROR_SUCCESS);
    // The size of a string value includes its terminator, hence one more than the text.
    RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(handle);
  }

  std::filesystem::path dir_;
};
