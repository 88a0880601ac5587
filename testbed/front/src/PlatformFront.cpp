/*
 * Takes POST requests, picks a backend port from the rules under the lock, repeats the request
 * there and copies status, body and content type back. Rules and recorded paths are shared between
 * the server's threads and the caller, so lock_ guards both. Routes may be added while the server
 * is already running.
 */
#include "testbed/PlatformFront.h"

#include <httplib.h>

#include "testbed/ListenInBackground.h"

namespace testbed {

PlatformFront::PlatformFront(int port) : server_(std::make_unique<httplib::Server>()) {
  server_->Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
    int port = 0;
    {
      std::lock_guard<std::mutex> guard(lock_);
      paths_.push_back(req.path);
      for (const Rule& r : rules_) {
        // rfind with position 0 matches only at the start, so "/a" also takes "/ab"; a narrower
        // rule has to be added before a wider one.
        if (req.path.rfind(r.path, 0) == 0 && (r.bodyHolds.empty() || req.body.find(r.bodyHolds) != std::string::npos)) {
          port = r.port;
          break;
        }
      }
    }
    ListenAlone(*server_);
  if (port == 0) {
      res.status = 404;
      return;
    }
    // The lock is already released here, so a slow backend does not block Route() or Paths().
    httplib::Client backend("127.0.0.1", port);
    httplib::Headers headers;
    if (req.has_header("SOAPAction")) headers.emplace("SOAPAction", req.get_header_value("SOAPAction"));
    auto answer = backend.Post(req.target, headers, req.body, req.get_header_value("Content-Type"));
    if (!answer) {
      res.status = 502;
      return;
    }
    res.status = answer->status;
    res.set_content(answer->body, answer->get_header_value("Content-Type"));
  });
  ListenAlone(*server_);
  if (port == 0) {
    port_ = server_->bind_to_any_port("127.0.0.1");
  } else if (server_->bind_to_port("127.0.0.1", port)) {
    port_ = port;
  }
  if (port_ > 0) thread_ = ListenInBackground(*server_);
}

PlatformFront::~PlatformFront() {
  server_->stop();
  // The thread exists only if a port was bound.
  if (thread_.joinable()) thread_.join();
}

void PlatformFront::Route(const std::string& path, int port, const std::string& bodyHolds) {
  std::lock_guard<std::mutex> guard(lock_);
  rules_.push_back({path, bodyHolds, port});
}

std::vector<std::string> PlatformFront::Paths() const {
  std::lock_guard<std::mutex> guard(lock_);
  return paths_;
}

}  // namespace testbed
