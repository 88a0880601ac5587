// A wall decoder on 127.0.0.1 and a port chosen at run time. It takes the
// pushed stream both ways a decoder does: the raw link (a 128-byte head
// answered with one byte, then the stream; a second connection with beats
// and a stop) and the device SDK's passive decoding. Every stream byte it
// receives is appended to one file, so an outside reader can play it. The
// wall server, logged in through the SDK, tells a channel to pull a stream
// from its address and show it (dynamic decoding), and to stop.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "StreamPull.h"

namespace testbed {

class WallDecoder {
 public:
  struct State {
    // Raw link.
    std::vector<std::pair<int, int>> heads;  // channel / 100, channel % 100
    int beats = 0;
    int stops = 0;
    int streamsClosed = 0;
    // Device SDK.
    std::vector<std::string> logins;  // "user:password"
    std::vector<int> pushChannels;
    std::vector<int> pushModes;       // byte 148 of each passive-mode record
    std::vector<int> controls;        // "channel command" as channel * 100 + command
    int statusQueries = 0;
    int pushesStopped = 0;
    int logouts = 0;
    // Dynamic decoding, one line per event: "channel 1 shows <url>",
    // "channel 1 picture 640x360", "channel 1 stops", "channel 1 ended: <why>".
    std::vector<std::string> shown;
    // Both.
    std::string stream;
  };

  // `file` receives every stream byte; `password` is what a login must
  // give; `port` 0 takes a free one. Port() is 0 when the port cannot be had.
  WallDecoder(std::string file, std::string password = "12345", int port = 0);
  ~WallDecoder();
  WallDecoder(const WallDecoder&) = delete;
  WallDecoder& operator=(const WallDecoder&) = delete;

  int Port() const { return port_; }
  // The status the passive decoding reports.
  void SetStatus(int status);
  State Snapshot() const;
  // Waits until done(state) holds; false after timeoutMs.
  bool WaitUntil(const std::function<bool(const State&)>& done, int timeoutMs) const;

 private:
  void Accept();
  void Serve(int fd);
  void ServeRaw(int fd, const std::string& first);
  void ServeKeepAlive(int fd, std::string packet);
  void ServeSdk(int fd, const std::string& first);
  bool AnswerSdk(int fd, uint32_t kind, const std::string& body, bool& loggedIn);
  uint32_t Show(int channel, const std::string& url);
  void Note(const std::string& line);
  void Append(const std::string& bytes);

  std::string file_;
  std::string password_;
  int listen_ = -1;
  int port_ = 0;
  int status_ = 1;
  bool closing_ = false;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  State state_;
  std::vector<int> clients_;
  std::map<int, std::unique_ptr<StreamPull>> pulls_;  // by channel
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

}  // namespace testbed
