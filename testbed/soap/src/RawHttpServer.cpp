/*
 * Answers any HTTP request on a loopback port with one fixed byte string, which need not be valid
 * HTTP or SOAP. A single thread accepts a connection, reads its request and sends the answer
 * before it takes the next one. An empty answer keeps the connection open and silent until Stop,
 * and a positive trickleMs_ sends the answer byte by byte.
 */
#include "soaptestbed/RawHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace soaptestbed {

namespace {

// Reads one request: the head, then as many body bytes as it announces.
bool ReadRequest(int fd) {
  std::string data;
  char buf[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // The five seconds apply to each wait for more data, not to the whole request.
    if (poll(&p, 1, 5000) <= 0) return false;
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    data.append(buf, static_cast<size_t>(n));
    const size_t head = data.find("\r\n\r\n");
    if (head == std::string::npos) continue;
    size_t length = 0;
    const char* cl = strcasestr(data.c_str(), "Content-Length:");
    // The name with its colon is 15 characters, and strtoul skips the space after it. A match
    // beyond the head is body text and does not count; with no header the length stays 0.
    if (cl != nullptr && cl < data.c_str() + head) length = std::strtoul(cl + 15, nullptr, 10);
    // The 4 is the blank line that ends the head: with head at 100 and a length of 20, the request
    // is complete at 124 bytes.
    if (data.size() >= head + 4 + length) return true;
  }
}

}  // namespace

RawHttpServer::RawHttpServer(std::string answer) : answer_(std::move(answer)) {}

RawHttpServer::~RawHttpServer() { Stop(); }

bool RawHttpServer::Start() {
  listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
  if (listenFd_ < 0) return false;
  // The port stays zero, so the system picks a free one and getsockname reports which.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listenFd_, 16) != 0 ||
      getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    return false;
  }
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { Loop(); });
  return true;
}

void RawHttpServer::Stop() {
  stop_ = true;
  // The join comes before the closing, because the thread still uses listenFd_ and adds to held_
  // until it ends.
  if (thread_.joinable()) thread_.join();
  for (int fd : held_) close(fd);
  held_.clear();
  if (listenFd_ >= 0) close(listenFd_);
  listenFd_ = -1;
}

std::string RawHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

size_t RawHttpServer::RequestCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void RawHttpServer::Loop() {
  while (!stop_) {
    pollfd p{listenFd_, POLLIN, 0};
    // The 100 ms limit lets the loop look at stop_ again when no client connects.
    if (poll(&p, 1, 100) <= 0) continue;
    const int fd = accept(listenFd_, nullptr, nullptr);
    if (fd >= 0) Handle(fd);
  }
}

void RawHttpServer::Handle(int fd) {
  // Only a completely read request is counted, but the answer goes out even when reading failed.
  if (ReadRequest(fd)) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++requests_;
  }
  if (answer_.empty()) {
    held_.push_back(fd);  // silent: the client waits for its time-out
    return;
  }
  if (trickleMs_ > 0) {
    for (size_t i = 0; i < answer_.size() && !stop_; ++i) {
      // MSG_NOSIGNAL turns a closed peer into an error return here instead of a SIGPIPE that would
      // end the process.
      if (send(fd, answer_.data() + i, 1, MSG_NOSIGNAL) != 1) break;
      ++sent_;
      std::this_thread::sleep_for(std::chrono::milliseconds(trickleMs_));  // the peer's pace, not an order
    }
  } else {
    // In pieces, so that a client that stops reading shows in BytesSent.
    constexpr size_t kPiece = 64 * 1024;
    for (size_t at = 0; at < answer_.size() && !stop_;) {
      const ssize_t n = send(fd, answer_.data() + at, std::min(kPiece, answer_.size() - at), MSG_NOSIGNAL);
      if (n <= 0) break;
      // send may take less than the piece offered, so the position moves by what was really taken.
      at += static_cast<size_t>(n);
      sent_ += static_cast<size_t>(n);
    }
  }
  close(fd);
}

std::string RawHttpServer::Ok(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

std::string RawHttpServer::Soap11(const std::string& inner) {
  return Ok("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
            "<SOAP-ENV:Body>" + inner + "</SOAP-ENV:Body></SOAP-ENV:Envelope>");
}

}  // namespace soaptestbed
