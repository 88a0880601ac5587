/*
 * Keeps the voice talks by session and turns gateway lines into calls of their callbacks. OnLine
 * holds the table's lock shared through the callback, so Remove, which takes it exclusively,
 * cannot return while one runs. A callback must therefore not remove a talk, as it would wait for
 * itself. Lookups compare the login too, so one login does not reach another's talk.
 */
#include "CCascTalks.h"

#include <mutex>
#include <sstream>
#include <vector>

namespace {

bool Hex(const std::string& text, std::vector<unsigned char>& out) {
  if (text.size() % 2 != 0) return false;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  out.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = digit(text[i]);
    const int lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    // The first digit is the high half: "a7" gives 10 << 4 | 7, which is 167.
    out.push_back(static_cast<unsigned char>(hi << 4 | lo));
  }
  return true;
}

}  // namespace

CCascTalks& CCascTalks::Instance() {
  static CCascTalks talks;
  return talks;
}

void CCascTalks::AddLocked(int login, int session, const CASC_TALK_REQ& request) {
  m_talks[session] = TALK{login, request.msgCallback, request.streamCallback, request.user};
}

bool CCascTalks::Remove(int login, int session) {
  std::unique_lock<std::shared_mutex> hold(m_lock);
  auto it = m_talks.find(session);
  if (it == m_talks.end() || it->second.login != login) return false;
  m_talks.erase(it);
  return true;
}

bool CCascTalks::Has(int login, int session) {
  std::shared_lock<std::shared_mutex> hold(m_lock);
  auto it = m_talks.find(session);
  return it != m_talks.end() && it->second.login == login;
}

void CCascTalks::OnLine(int login, const std::string& line) {
  std::istringstream words(line);
  std::string verb;
  int session = 0;
  int type = 0;
  words >> verb >> session >> type;
  if (!words) return;
  std::shared_lock<std::shared_mutex> hold(m_lock);
  auto it = m_talks.find(session);
  if (it == m_talks.end() || it->second.login != login) return;
  const TALK& talk = it->second;
  if (verb == "TMSG") {
    int code = 0;
    // Code and text may be missing: the code then stays 0 and the callback gets a null text.
    words >> code;
    std::string text;
    words >> text;
    if (talk.msgCallback != nullptr) talk.msgCallback(session, type, code, text.empty() ? nullptr : text.c_str(), talk.user);
    return;
  }
  std::string hex;
  words >> hex;
  std::vector<unsigned char> bytes;
  // Broken hex drops the line, while no hex at all still calls back, with null and length 0.
  if (talk.streamCallback == nullptr || !Hex(hex, bytes)) return;
  talk.streamCallback(session, type, bytes.empty() ? nullptr : bytes.data(), static_cast<int32_t>(bytes.size()), talk.user);
}
