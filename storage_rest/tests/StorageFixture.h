// Shared set-up of the client's tests: a stand-in storage server on
// 127.0.0.1 over a temporary folder, and helpers to fill the records.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "StorageServer.h"
#include "rostavel/rostavel.h"

class StorageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/rostavel_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::filesystem::create_directory(dir_ / "server");
    unsetenv("ROSTAVEL_DEFAULT_TOKEN");
    unsetenv("ROSTAVEL_STALL_TIMEOUT");
    StartServer(StorageServerOptions{});
  }

  void TearDown() override {
    server_.reset();
    std::filesystem::remove_all(dir_);
    unsetenv("ROSTAVEL_DEFAULT_TOKEN");
    unsetenv("ROSTAVEL_STALL_TIMEOUT");
  }

  void StartServer(StorageServerOptions options) {
    server_.reset();
    options.root = (dir_ / "server").string();
    server_ = std::make_unique<StorageServer>(options);
    ASSERT_TRUE(server_->Start());
  }

  // Login data of the server's configured user.
  STORAGE_SERVER_INFO Info() const {
    STORAGE_SERVER_INFO info;
    std::memset(&info, 0, sizeof(info));
    std::strcpy(info.ip, "127.0.0.1");
    info.port = server_->port();
    std::strcpy(info.user, server_->options().user.c_str());
    std::strcpy(info.password, server_->options().password.c_str());
    return info;
  }

  // A file of `size` random bytes in the test folder.
  std::string MakeFile(const std::string& name, size_t size) {
    std::string path = (dir_ / name).string();
    std::vector<char> data(size);
    std::mt19937 random(static_cast<unsigned>(size));
    for (char& c : data) c = static_cast<char>(random());
    std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(size));
    return path;
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Uploads a file through the library and hands back the reply.
  STORAGE_UPLOAD_RESULT Upload(const std::string& path) {
    STORAGE_SERVER_INFO info = Info();
    STORAGE_UPLOAD_RESULT result;
    std::memset(&result, 0, sizeof(result));
    EXPECT_EQ(rostavel_file_upload(&info, path.c_str(), nullptr, &result), 0);
    return result;
  }

  // Requests the server saw whose path ends with `operation`.
  std::vector<StorageRequest> RequestsTo(const std::string& operation) const {
    std::vector<StorageRequest> found;
    for (const StorageRequest& r : server_->Requests()) {
      if (r.path.size() >= operation.size() &&
          r.path.compare(r.path.size() - operation.size(), operation.size(), operation) == 0) {
        found.push_back(r);
      }
    }
    return found;
  }

  std::string Local(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
  std::unique_ptr<StorageServer> server_;
};

// Progress calls as the callback saw them.
struct ProgressLog {
  struct Call {
    double dlTotal, dlNow, ulTotal, ulNow;
  };
  std::vector<Call> calls;
  uint8_t* cancel = nullptr;  // set to 1 once more than cancelAfter bytes went up
  double cancelAfter = 0;

  static int Record(void* self, double dlTotal, double dlNow, double ulTotal, double ulNow) {
    auto* log = static_cast<ProgressLog*>(self);
    log->calls.push_back({dlTotal, dlNow, ulTotal, ulNow});
    if (log->cancel != nullptr && ulNow > log->cancelAfter) __atomic_store_n(log->cancel, 1, __ATOMIC_RELAXED);
    return 0;
  }

  // No value ever went down.
  bool Monotonic() const {
    for (size_t i = 1; i < calls.size(); ++i) {
      const Call& a = calls[i - 1];
      const Call& b = calls[i];
      if (b.dlTotal < a.dlTotal || b.dlNow < a.dlNow || b.ulTotal < a.ulTotal || b.ulNow < a.ulNow) return false;
    }
    return true;
  }
};
