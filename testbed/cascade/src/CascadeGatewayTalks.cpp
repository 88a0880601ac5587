// The stand-in's voice talks: a talk is a session number of the gateway;
// the client's audio comes as "VOICE <session> <hex>" lines and the camera's
// goes out as "TAUDIO" lines, the gateway's messages as "TMSG" lines.
#include <sys/socket.h>

#include "testbed/CascadeGatewayServer.h"

namespace testbed {

namespace {

std::string Hex(const std::string& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 0x0F];
  }
  return out;
}

// The reverse of Hex: "6162" gives "ab", and an odd last digit is ignored.
std::string Unhex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

}  // namespace

// Called with m_lock held.
std::string CascadeGatewayServer::AnswerTalk(const std::string& verb, std::istringstream& words) {
  if (verb == "TALK") {
    if (m_refuseTalks != 0) return "ERR " + std::to_string(m_refuseTalks);
    // Counted up only after the refusal check, so a refused talk uses no session number and the
    // first accepted one is 1.
    const int session = ++m_lastTalk;
    ++m_activeTalks;
    // With voice type 2 the first talk is answered by "OK 1" and "TMSG 1 16 0 2" in a single send.
    std::string answer = "OK " + std::to_string(session);
    // The announcement goes out with the answer, so nothing comes between.
    if (m_talkVoiceType >= 0) answer += "\nTMSG " + std::to_string(session) + " 16 0 " + std::to_string(m_talkVoiceType);
    return answer;
  }
  // Reading the session also moves the stream on to the audio field. The number selects nothing
  // here: frames of all talks go into one list, in order of arrival.
  int session = 0;
  words >> session;
  if (verb == "VOICE") {
    std::string hex;
    words >> hex;
    m_talkFrames.push_back(Unhex(hex));
    return "OK";
  }
  // Counts refused stops too, while m_activeTalks falls only for an accepted one and never below
  // 0.
  ++m_talkStops;
  if (m_refuseTalkStops != 0) return "ERR " + std::to_string(m_refuseTalkStops);
  if (m_activeTalks > 0) --m_activeTalks;
  return "OK";
}

// Takes both locks itself, so it must not be called with m_lock held, as it is inside AnswerTalk.
// The line goes to every connected client, and the session number in it tells whose talk it
// belongs to.
void CascadeGatewayServer::SendLine(const std::string& line) {
  const std::string out = line + "\n";
  std::lock_guard<std::mutex> sending(m_sendLock);
  std::lock_guard<std::mutex> hold(m_lock);
  for (int fd : m_clients) send(fd, out.data(), out.size(), MSG_NOSIGNAL);
}

void CascadeGatewayServer::SetTalkVoiceType(int voiceType) {
  std::lock_guard<std::mutex> hold(m_lock);
  // Read when a talk is answered, so it affects later talks only; AnnounceVoiceType reaches one
  // already running.
  m_talkVoiceType = voiceType;
}

void CascadeGatewayServer::RefuseTalks(int code) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_refuseTalks = code;
}

void CascadeGatewayServer::RefuseTalkStops(int code) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_refuseTalkStops = code;
}

void CascadeGatewayServer::AnnounceVoiceType(int session, int voiceType) {
  SendLine("TMSG " + std::to_string(session) + " 16 0 " + std::to_string(voiceType));
}

void CascadeGatewayServer::SendTalkAudio(int session, int type, const std::vector<std::string>& frames) {
  for (const std::string& frame : frames) {
    // The locks are taken anew for each frame, so answers and messages may go out between two
    // frames, but not inside a line.
    SendLine("TAUDIO " + std::to_string(session) + " " + std::to_string(type) + " " + Hex(frame));
  }
}

int CascadeGatewayServer::LastTalkSession() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_lastTalk;
}

int CascadeGatewayServer::ActiveTalks() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_activeTalks;
}

int CascadeGatewayServer::TalkStops() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_talkStops;
}

std::vector<std::string> CascadeGatewayServer::TalkFrames() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_talkFrames;
}

}  // namespace testbed
