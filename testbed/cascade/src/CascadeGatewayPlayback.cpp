// The stand-in's record queries and playback: the packs of a query follow
// its answer at once, as a gateway that had them at hand would send them.
#include <sys/socket.h>

#include "testbed/CascadeGatewayServer.h"

namespace testbed {

namespace {

// The loop variable is unsigned, so a byte above 0x7F cannot give a negative index: 0xAF becomes
// "af".
std::string Hex(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    out += kHex[c >> 4];
    out += kHex[c & 0x0F];
  }
  return out;
}

}  // namespace

// Called by Answer with m_lock held through `hold`, and returns with it held again, though
// PLAYBACK gives it up in between. The answer has no final newline, since Talk adds it.
std::string CascadeGatewayServer::AnswerPlayback(const std::string& verb, std::istringstream& words,
                                                 std::unique_lock<std::mutex>& hold) {
  if (verb == "HISTORY") {
    std::string handle;
    std::string index;
    std::string begin;
    std::string end;
    int location = 0;
    if (!(words >> handle >> index >> begin >> end >> location)) return "ERR 400";
    if (m_refuseHistory != 0) return "ERR " + std::to_string(m_refuseHistory);
    std::string answer = "OK";
    // A location without packs gets an empty entry here and so a bare "OK". For handle 7, code 1
    // and document "ab" the line is "HIST 7 1 6162"; an empty document is sent as "-", which keeps
    // the field present.
    for (const HistoryPack& pack : m_history[location]) {
      const std::string line = "HIST " + handle + " " + std::to_string(pack.code) + " " +
                               (pack.document.empty() ? std::string("-") : Hex(pack.document));
      if (location == m_heldLocation || m_heldLocation == -1) {
        // Held lines carry their own newline because ReleaseHistory sends them as they are.
        m_heldPacks.push_back(line + "\n");
      } else {
        answer += "\n" + line;
      }
    }
    return answer;
  }
  if (verb == "PLAYBACK") {
    std::string index;
    if (!(words >> index)) return "ERR 400";
    m_changed.notify_all();  // the request is seen while it waits
    // The wait releases m_lock, so other clients and the setters go on meanwhile. The refusal code
    // is read only afterwards, so one set during the hold still applies to this request.
    m_changed.wait(hold, [&] { return !m_holdPlayback; });
    if (m_refusePlayback != 0) return "ERR " + std::to_string(m_refusePlayback);
    ++m_playbacks;
    // A copy, because SetPlaybackUrl may replace the function while it runs here without the lock.
    auto url = m_playbackUrl ? m_playbackUrl : m_streamUrl;
    hold.unlock();
    const std::string answer = "OK " + url(index);
    hold.lock();
    return answer;
  }
  if (verb == "PBCTRL") return m_refuseControls != 0 ? "ERR " + std::to_string(m_refuseControls) : "OK";
  // A stop without a counted playback leaves the number at 0.
  if (m_playbacks > 0) --m_playbacks;  // PBSTOP
  return "OK";
}

void CascadeGatewayServer::SetHistory(int location, std::vector<HistoryPack> packs) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_history[location] = std::move(packs);
}

void CascadeGatewayServer::HoldHistory(int location) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_heldLocation = location;
}

void CascadeGatewayServer::ReleaseHistory() {
  // m_sendLock comes before m_lock, the order used wherever both are held; the reverse could
  // deadlock with Notify or SendLine.
  std::lock_guard<std::mutex> sending(m_sendLock);
  std::lock_guard<std::mutex> hold(m_lock);
  for (const std::string& line : m_heldPacks) {
    for (int fd : m_clients) send(fd, line.data(), line.size(), MSG_NOSIGNAL);
  }
  m_heldPacks.clear();
  m_heldLocation = 0;
}

void CascadeGatewayServer::HoldPlayback(bool hold) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_holdPlayback = hold;
  // Wakes the requests that wait in AnswerPlayback.
  m_changed.notify_all();
}

void CascadeGatewayServer::RefuseHistory(int code) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_refuseHistory = code;
}

void CascadeGatewayServer::RefusePlayback(int code) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_refusePlayback = code;
}

void CascadeGatewayServer::RefuseControls(int code) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_refuseControls = code;
}

void CascadeGatewayServer::SetPlaybackUrl(std::function<std::string(const std::string&)> url) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_playbackUrl = std::move(url);
}

int CascadeGatewayServer::ActivePlaybacks() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_playbacks;
}

}  // namespace testbed
