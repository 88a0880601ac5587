// A wall server on 127.0.0.1 and a port chosen at run time. It delivers its
// wall model at "api/tvwall/data", answers the window requests the way the
// real server does, takes scripted answers for any other request and keeps a
// record of everything it was asked. Given the cameras' stream addresses,
// it puts live video on a window as the real server does: it tells the
// decoder behind the window to show the camera's stream, and to stop.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <functional>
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

  // On `port` of 127.0.0.1 (0: a free one); Port() is 0 or less when it could not be had.
  explicit WallServer(vms::TvwallList model = {}, int port = 0);
  ~WallServer();
  WallServer(const WallServer&) = delete;
  WallServer& operator=(const WallServer&) = delete;

  int Port() const { return port_; }
  void SetModel(const vms::TvwallList& model);
  // From now on a live start on a window whose record names a decoder
  // hands the stream of the camera (its address as `stream` gives it for
  // the index code, or the request's own `url`) to the window's decode
  // channel, and a live stop stops it; the decoder's refusal is the answer.
  void SetStreamSource(std::function<std::string(const std::string& indexCode)> stream);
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
  // Empty when the window's decoder (if any) did what the request asks.
  std::string ToDecoder(const httplib::Request& req, int wall, int window);

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  vms::TvwallList model_;
  std::map<std::pair<std::string, std::string>, std::pair<int, std::string>> scripted_;
  std::vector<Record> records_;
  std::function<std::string(const std::string&)> stream_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace testbed
