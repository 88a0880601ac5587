// One login's connection to the cascade gateway: a TCP connection that
// carries one request line and its answer line at a time. A reader thread
// takes the lines; gateway messages ("MSG <type> <code>") may come at any
// time and go to the message handler on that thread. Answers of record
// queries ("HIST ...") go to their handler on a thread of their own, so that
// it may ask further requests of the login.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class CCascConnection {
 public:
  using MessageHandler = std::function<void(int type, int code)>;
  // Talk lines of the gateway ("TMSG ...", "TAUDIO ...") as they came.
  using TalkHandler = std::function<void(const std::string& line)>;

  ~CCascConnection();
  bool Open(const std::string& address, int port, int timeoutMs, MessageHandler onMessage);
  // Sends `line` and returns the answer line without its end, or false when
  // the connection failed or no answer came in time.
  bool Ask(const std::string& line, std::string& answer);
  void SetTalkHandler(TalkHandler onTalk);
  void SetHistoryHandler(TalkHandler onHistory);
  // Ends the reader; must not be called from the message handler.
  void Close();

 private:
  void Read();
  void Dispatch();

  std::mutex m_askLock;  // one request at a time
  std::mutex m_lock;     // the answers below
  std::condition_variable m_answered;
  std::deque<std::string> m_answers;
  bool m_closed = true;
  int m_fd = -1;
  int m_timeoutMs = 0;
  MessageHandler m_onMessage;
  TalkHandler m_onTalk;  // under m_lock
  std::mutex m_historyLock;  // the queue and its handler
  std::condition_variable m_historyQueued;
  std::deque<std::string> m_history;
  bool m_historyEnd = false;
  TalkHandler m_onHistory;
  std::thread m_reader;
  std::thread m_dispatcher;
};
