// The device talks of the access-gateway client: each talk is a connection
// of its own to the login's gateway, with a reader thread for the device's
// audio.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "pargoss/pargoss_client.h"

class PargossTalks {
 public:
  static PargossTalks& Instance();

  int Start(int login, const PARGOSS_TALK_INFO& request);
  int Send(int login, const PARGOSS_TALK_DATA& data);
  int Stop(int login, int talk);

 private:
  struct TALK {
    int login = -1;
    int fd = -1;
    std::mutex send;  // one frame at a time
    std::atomic<bool> stopping{false};
    std::thread reader;
  };

  static void Read(std::shared_ptr<TALK> talk, PARGOSS_TalkDataCallBack callback, void* user);

  std::mutex m_lock;
  int m_next = 0;
  std::map<int, std::shared_ptr<TALK>> m_talks;
};
