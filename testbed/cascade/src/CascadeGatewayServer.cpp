/*
 * Runs a line-based TCP server with one thread that accepts and one thread per client. Serve
 * registers each connection and starts Talk, which cuts the input into lines, has Answer work out
 * the reply and sends it. Counters, recorded requests and refusal codes are shared between these
 * threads and the test under m_lock, while m_sendLock keeps whole lines from mixing on a socket.
 * Where both are needed, m_sendLock is taken first. Answer signals m_changed after a request,
 * which is what WaitFor sleeps on.
 */
#include "testbed/CascadeGatewayServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>

namespace testbed {

CascadeGatewayServer::CascadeGatewayServer(std::function<std::string(const std::string&)> streamUrl)
    : m_streamUrl(std::move(streamUrl)) {}

CascadeGatewayServer::~CascadeGatewayServer() { Stop(); }

bool CascadeGatewayServer::Start(int port) {
  m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int reuse = 1;
  // Lets a fixed port be bound again soon after an earlier run, while old connections are still in
  // TIME_WAIT.
  if (m_listen >= 0) setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  local.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t size = sizeof local;
  // With port 0 the kernel picks the port at bind, and getsockname then reads the chosen number
  // back for Port().
  if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      listen(m_listen, 16) != 0 || getsockname(m_listen, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
    if (m_listen >= 0) close(m_listen);
    m_listen = -1;
    return false;
  }
  m_port = ntohs(local.sin_port);
  m_acceptor = std::thread([this] { Serve(); });
  return true;
}

// The order matters: held playbacks are let go first, as their threads could not be joined
// otherwise. Then the acceptor ends, so that no client or thread is added while the rest are shut
// down. A second call, or one without a successful Start, returns at once.
void CascadeGatewayServer::Stop() {
  if (m_listen < 0) return;
  HoldPlayback(false);
  // Makes the blocked accept4 fail, which ends Serve; the descriptor is closed only after the
  // join.
  shutdown(m_listen, SHUT_RDWR);
  if (m_acceptor.joinable()) m_acceptor.join();
  ::close(m_listen);
  m_listen = -1;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // Only shut down here, because each Talk closes its own descriptor. The lock must be free
    // again before the joins, since Talk takes it to sign off.
    for (int fd : m_clients) shutdown(fd, SHUT_RDWR);
  }
  for (auto& t : m_talkers) t.join();
  m_talkers.clear();
}

void CascadeGatewayServer::Serve() {
  for (;;) {
    const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    std::lock_guard<std::mutex> hold(m_lock);
    m_clients.push_back(fd);
    m_talkers.emplace_back([this, fd] { Talk(fd); });
  }
}

void CascadeGatewayServer::Talk(int fd) {
  std::string pending;
  char buffer[1024];
  for (;;) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    pending.append(buffer, static_cast<size_t>(n));
    size_t end;
    // One read may hold several lines or part of one: after "LOGIN a\nBY" the login is answered
    // and "BY" stays in pending until its newline arrives.
    while ((end = pending.find('\n')) != std::string::npos) {
      const std::string answer = Answer(pending.substr(0, end)) + "\n";
      pending.erase(0, end + 1);
      // Taken only after Answer has released m_lock, so a request waiting in AnswerPlayback does
      // not block sends to other clients.
      std::lock_guard<std::mutex> sending(m_sendLock);
      if (send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) < 0) break;
    }
  }
  // Removal and close happen under one lock, so a broadcast cannot write to a closed descriptor or
  // to a new connection that got the same number.
  std::lock_guard<std::mutex> hold(m_lock);
  std::erase(m_clients, fd);
  ::close(fd);
}

std::string CascadeGatewayServer::Answer(const std::string& line) {
  std::istringstream words(line);
  std::string verb;
  words >> verb;
  std::string answer = "ERR 400";
  std::unique_lock<std::mutex> hold(m_lock);
  // Recorded before the verb is looked at, so refused and unknown requests show up in Requests()
  // as well.
  m_requests.push_back(line);
  if (verb == "LOGIN") {
    answer = m_refuse != 0 ? "ERR " + std::to_string(m_refuse) : "OK";
    if (m_refuse == 0) ++m_logins;
  } else if (verb == "BYE") {
    ++m_logouts;
    answer = "OK";
  } else if (verb == "REAL") {
    std::string index;
    words >> index;
    ++m_streams;
    // The callback runs unlocked, so it may call this server's own accessors, which take m_lock.
    // m_streamUrl is set only in the constructor and needs no copy.
    hold.unlock();
    answer = "OK " + m_streamUrl(index);
    hold.lock();
  } else if (verb == "STOP") {
    if (m_streams > 0) --m_streams;
    answer = "OK";
  } else if (verb == "PTZ") {
    std::string hex;
    words >> hex;
    std::vector<unsigned char> record;
    // Two digits make one byte, so "0aff" gives 10 and 255; an odd last digit is dropped.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) record.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    m_ptz.push_back(record);
    answer = "OK";
  } else if (verb == "HISTORY" || verb == "PLAYBACK" || verb == "PBCTRL" || verb == "PBSTOP") {
    answer = AnswerPlayback(verb, words, hold);
  } else if (verb == "TALK" || verb == "VOICE" || verb == "TALKSTOP") {
    answer = AnswerTalk(verb, words);
  }
  m_changed.notify_all();
  return answer;
}

void CascadeGatewayServer::Notify(int type, int code) {
  const std::string line = "MSG " + std::to_string(type) + " " + std::to_string(code) + "\n";
  std::lock_guard<std::mutex> sending(m_sendLock);
  std::lock_guard<std::mutex> hold(m_lock);
  for (int fd : m_clients) send(fd, line.data(), line.size(), MSG_NOSIGNAL);
}

void CascadeGatewayServer::RefuseLogins(int code) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_refuse = code;
}

int CascadeGatewayServer::Logins() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_logins;
}

int CascadeGatewayServer::Logouts() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_logouts;
}

int CascadeGatewayServer::ActiveStreams() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_streams;
}

std::vector<std::string> CascadeGatewayServer::Requests() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_requests;
}

std::vector<std::vector<unsigned char>> CascadeGatewayServer::PtzRecords() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_ptz;
}

// `ready` is called without m_lock, because the accessors it is likely to use lock that mutex
// themselves and it is not recursive. At the deadline it is asked one last time, so a condition
// met by then still counts.
bool CascadeGatewayServer::WaitFor(const std::function<bool()>& ready, int ms) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  std::unique_lock<std::mutex> hold(m_lock);
  while (true) {
    hold.unlock();
    if (ready()) return true;
    hold.lock();
    if (m_changed.wait_until(hold, until) == std::cv_status::timeout) {
      hold.unlock();
      return ready();
    }
  }
}

}  // namespace testbed
