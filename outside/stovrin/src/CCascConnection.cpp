/*
 * Carries a line protocol over one TCP socket with two threads: the reader cuts the byte stream
 * into lines and sorts them by their first word, and the dispatcher hands out the queued record
 * answers. A line with no known prefix counts as the answer Ask is waiting for. Message and talk
 * handlers run on the reader, so they must not call Ask, which needs that thread to deliver its
 * answer. Close joins the reader, then the dispatcher, and closes the socket last, since a history
 * handler may still be using it through Ask.
 */
#include "CCascConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

CCascConnection::~CCascConnection() { Close(); }

bool CCascConnection::Open(const std::string& address, int port, int timeoutMs, MessageHandler onMessage) {
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<uint16_t>(port));
  // Only a numeric IPv4 address passes, as inet_pton looks up no host names.
  if (port < 1 || port > 65535 || inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1) return false;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Bounds the connect and every send.
  timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  if (connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
    ::close(fd);
    return false;
  }
  // Set before the threads start, because the reader uses m_fd and m_onMessage without a lock.
  m_fd = fd;
  m_timeoutMs = timeoutMs;
  m_onMessage = std::move(onMessage);
  m_closed = false;
  m_historyEnd = false;
  m_dispatcher = std::thread([this] { Dispatch(); });
  m_reader = std::thread([this] { Read(); });
  return true;
}

void CCascConnection::Read() {
  std::string pending;
  char buffer[512];
  for (;;) {
    const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    pending.append(buffer, static_cast<size_t>(n));
    size_t end;
    // One recv may bring several lines or part of one; what follows the last newline stays in
    // pending for the next round.
    while ((end = pending.find('\n')) != std::string::npos) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      int type = 0;
      int code = 0;
      if (std::sscanf(line.c_str(), "MSG %d %d", &type, &code) == 2) {
        if (m_onMessage) m_onMessage(type, code);
        continue;
      }
      if (line.rfind("HIST ", 0) == 0) {
        std::lock_guard<std::mutex> hold(m_historyLock);
        m_history.push_back(line);
        m_historyQueued.notify_all();
        continue;
      }
      if (line.rfind("TMSG ", 0) == 0 || line.rfind("TAUDIO ", 0) == 0) {
        TalkHandler onTalk;
        {
          std::lock_guard<std::mutex> hold(m_lock);
          onTalk = m_onTalk;
        }
        if (onTalk) onTalk(line);
        continue;
      }
      std::lock_guard<std::mutex> hold(m_lock);
      m_answers.push_back(line);
      m_answered.notify_all();
    }
  }
  std::lock_guard<std::mutex> hold(m_lock);
  // Wakes a waiting Ask at once, instead of leaving it to run into its timeout.
  m_closed = true;
  m_answered.notify_all();
}

void CCascConnection::SetTalkHandler(TalkHandler onTalk) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_onTalk = std::move(onTalk);
}

void CCascConnection::SetHistoryHandler(TalkHandler onHistory) {
  std::lock_guard<std::mutex> hold(m_historyLock);
  m_onHistory = std::move(onHistory);
}

void CCascConnection::Dispatch() {
  std::unique_lock<std::mutex> hold(m_historyLock);
  for (;;) {
    m_historyQueued.wait(hold, [&] { return m_historyEnd || !m_history.empty(); });
    if (m_history.empty()) return;
    const std::string line = m_history.front();
    m_history.pop_front();
    TalkHandler onHistory = m_onHistory;
    // The handler runs unlocked, so the reader can go on queueing lines and can deliver the answer
    // when the handler itself calls Ask.
    hold.unlock();
    if (onHistory) onHistory(line);
    hold.lock();
  }
}

bool CCascConnection::Ask(const std::string& line, std::string& answer) {
  // Held for the whole exchange: answers name no request, so only their order ties them together.
  std::lock_guard<std::mutex> asking(m_askLock);
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_closed) return false;
    m_answers.clear();  // a late answer of a request that timed out
  }
  const std::string out = line + "\n";
  size_t sent = 0;
  while (sent < out.size()) {
    const ssize_t n = send(m_fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  std::unique_lock<std::mutex> hold(m_lock);
  if (!m_answered.wait_for(hold, std::chrono::milliseconds(m_timeoutMs),
                           [&] { return !m_answers.empty() || m_closed; }) ||
      m_answers.empty()) {
    return false;
  }
  answer = m_answers.front();
  m_answers.pop_front();
  return true;
}

void CCascConnection::Close() {
  if (m_fd < 0) return;
  // Wakes the reader out of a blocked recv; without it the join below could wait forever.
  shutdown(m_fd, SHUT_RDWR);
  if (m_reader.joinable()) m_reader.join();
  {
    std::lock_guard<std::mutex> hold(m_historyLock);
    m_history.clear();
    m_historyEnd = true;
    m_historyQueued.notify_all();
  }
  if (m_dispatcher.joinable()) m_dispatcher.join();
  ::close(m_fd);
  m_fd = -1;
}
