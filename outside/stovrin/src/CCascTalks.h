// The voice talks of the cascade client by session: who gets a talk's
// messages and audio. The gateway's talk lines come on the login's reader
// thread and are handed out under the table's shared lock, so removing a
// talk waits for a callback that is still running.
#pragma once

#include <map>
#include <shared_mutex>
#include <string>

#include "stovrin/stovrin.h"

class CCascTalks {
 public:
  static CCascTalks& Instance();

  // Held while a talk is being asked for, so that its first lines wait for
  // its entry.
  std::shared_mutex& Lock() { return m_lock; }
  // With Lock() held exclusively.
  void AddLocked(int login, int session, const CASC_TALK_REQ& request);
  // True when the talk existed; returns after its last callback.
  bool Remove(int login, int session);
  bool Has(int login, int session);
  // A talk line of the login's gateway: "TMSG <session> <type> <code> [text]"
  // or "TAUDIO <session> <type> <hex bytes>".
  void OnLine(int login, const std::string& line);

 private:
  struct TALK {
    int login = -1;
    CASC_TALK_MSG_CALLBACK msgCallback = nullptr;
    CASC_TALK_STREAM_CALLBACK streamCallback = nullptr;
    void* user = nullptr;
  };

  std::shared_mutex m_lock;
  std::map<int, TALK> m_talks;
};
