// What a host sees of a cascade plug-in object: its messages in order (with
// the segments of 1002 and the start times of 1003) and its stream data;
// tests wait on it without polling.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "GatewayTime.h"
#include "plugin/ClientPlugIn.h"

struct HostMessage {
  int msg = 0;
  int param = 0;
  PLAYBACK_SEGMENT_INFO segment;  // of 1002
  int start = 0;                  // of 1003 with a start time
  bool onCallerThread = false;  // of the thread that called Reset
};

class HostRecorder {
 public:
  static HostRecorder& Instance() {
    static HostRecorder recorder;
    return recorder;
  }

  static void OnMsg(int msg, int param, const char* data, int) { Instance().Add(msg, param, data); }
  static void OnData(int type, const void*, int length, int) {
    if (type != PLUGIN_DATA_MEDIA || length <= 0) return;
    std::lock_guard<std::mutex> hold(Instance().m_lock);
    ++Instance().m_media;
    Instance().m_changed.notify_all();
  }

  void Reset() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_messages.clear();
    m_media = 0;
    m_caller = std::this_thread::get_id();
  }
  std::vector<HostMessage> Messages() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_messages;
  }
  // The (message, parameter) pairs of these messages, in order.
  std::vector<std::pair<int, int>> Pairs(const std::vector<int>& kinds) {
    std::vector<std::pair<int, int>> out;
    for (const HostMessage& m : Messages()) {
      for (int kind : kinds) {
        if (m.msg == kind) out.emplace_back(m.msg, m.param);
      }
    }
    return out;
  }
  int Count(int msg) {
    int n = 0;
    for (const HostMessage& m : Messages()) n += m.msg == msg ? 1 : 0;
    return n;
  }
  int Media() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_media;
  }
  bool WaitFor(const std::function<bool()>& ready, int ms = 20000) {
    std::unique_lock<std::mutex> hold(m_lock);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      hold.unlock();
      if (ready()) return true;
      hold.lock();
      if (m_changed.wait_until(hold, until) == std::cv_status::timeout) {
        hold.unlock();
        return ready();
      }
    }
  }

 private:
  void Add(int msg, int param, const char* data) {
    HostMessage m;
    m.msg = msg;
    m.param = param;
    if (msg == PLUGIN_MSG_SEGMENT && data != nullptr) std::memcpy(&m.segment, data, sizeof m.segment);
    if (msg == PLUGIN_MSG_PLAYBACK_START && data != nullptr) std::memcpy(&m.start, data, sizeof m.start);
    std::lock_guard<std::mutex> hold(m_lock);
    m.onCallerThread = std::this_thread::get_id() == m_caller;
    m_messages.push_back(m);
    m_changed.notify_all();
  }

  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<HostMessage> m_messages;
  int m_media = 0;
  std::thread::id m_caller;
};

// A file of a history answer: name, span, size and record type.
struct AnswerFile {
  std::string name;
  std::string begin;  // gateway time texts
  std::string end;
  int size = 0;
  int type = 1;
};

inline AnswerFile FileOf(const std::string& name, int64_t begin, int64_t end, int size = 1000, int type = 1) {
  return AnswerFile{name, GatewayTimeText(begin), GatewayTimeText(end), size, type};
}

// The gateway's answer document; without RealFileNum when `counted` is false.
inline std::string AnswerDocument(const std::vector<AnswerFile>& files, bool counted = true) {
  std::string items;
  for (const AnswerFile& f : files) {
    items += "<Item><Name>" + f.name + "</Name><BeginTime>" + f.begin + "</BeginTime><EndTime>" + f.end +
             "</EndTime><FileSize>" + std::to_string(f.size) + "</FileSize><RecordType>" + std::to_string(f.type) +
             "</RecordType></Item>";
  }
  return "<?xml version=\"1.0\"?>\n<Message><Pack><File>" +
         std::string(counted ? "<RealFileNum>" + std::to_string(files.size()) + "</RealFileNum>" : "") +
         "<FileInfolist>" + items + "</FileInfolist></File></Pack></Message>";
}
