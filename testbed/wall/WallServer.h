// A wall server on 127.0.0.1 and a port chosen at run time. It delivers its
// wall model at "api/tvwall/data", answers the window requests the way the
// real server does, takes scripted answers for any other request and keeps a
// record of everything it was asked.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tvwall.pb.h"

namespace testbed {

class WallServer {
 public:
  struct Record {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> params;
  };

  explicit WallServer(vms::TvwallList model = {});
  ~WallServer();
  WallServer(const WallServer&) = delete;
  WallServer& operator=(const WallServer&) = delete;

  int Port() const { return port_; }
  void SetModel(const vms::TvwallList& model);
  // The answer to method and exact path from now on, before any built-in one.
  void Answer(const std::string& method, const std::string& path, int status, std::string body);
  std::vector<Record> Records() const;
  void ClearRecords();
  // Waits until at least count requests were recorded; false after timeoutMs.
  bool WaitForRecords(size_t count, int timeoutMs) const;

  // An error answer as the server gives it.
  static std::string ErrorBody(int code, const std::string& text);

 private:
  void Handle(const httplib::Request& req, httplib::Response& res);
  bool BuiltIn(const httplib::Request& req, httplib::Response& res);

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  vms::TvwallList model_;
  std::map<std::pair<std::string, std::string>, std::pair<int, std::string>> scripted_;
  std::vector<Record> records_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace testbed
