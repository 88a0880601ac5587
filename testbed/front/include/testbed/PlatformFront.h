// The platform's one address for the tests and the local platform: an HTTP
// server on 127.0.0.1 that passes each request on to the testbed server of
// its service, chosen by the request's path (and, where one path serves
// several kinds, by a text in its body), and relays the answer.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace testbed {

class PlatformFront {
 public:
  // Listens on 127.0.0.1:port, 0 for a free port; Port() is 0 when the
  // port could not be had.
  explicit PlatformFront(int port = 0);
  ~PlatformFront();
  PlatformFront(const PlatformFront&) = delete;
  PlatformFront& operator=(const PlatformFront&) = delete;

  // Requests whose path starts with `path` (and whose body holds
  // `bodyHolds`, when given) go to 127.0.0.1:port; the first route wins.
  void Route(const std::string& path, int port, const std::string& bodyHolds = std::string());
  int Port() const { return port_; }
  // The paths of the requests in arrival order.
  std::vector<std::string> Paths() const;

 private:
  struct Rule {
    std::string path, bodyHolds;
    int port;
  };
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex lock_;
  std::vector<Rule> rules_;
  std::vector<std::string> paths_;
};

}  // namespace testbed
