// A stand-in of the access gateway on 127.0.0.1 with a run-time port. It
// speaks the gateway protocol of the client library (logins, streams, PTZ,
// cruise paths) and answers the preview notice ("QVP$" frames) on the same
// port. Streams are relayed from a GStreamer pipeline that ends in an
// appsink named "out" (for example an rtspsrc of the media stand-in); each
// buffer goes out as one data block of type 2. Every request is recorded
// for the tests.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pargoss/pargoss_client.h"
#include "testbed/AccessGatewaySearches.h"

namespace testbed {

class AccessGatewayServer {
 public:
  // How the preview notice is answered.
  enum class Preview { Status200, Status201, Status400, NoMagic, Silence, LongLength };

  struct STREAM_REQUEST {
    std::string camera;
    int transport = 0;
    int subStream = 0;
  };

  AccessGatewayServer();
  ~AccessGatewayServer();
  AccessGatewayServer(const AccessGatewayServer&) = delete;
  AccessGatewayServer& operator=(const AccessGatewayServer&) = delete;

  // Listens on `port` of 127.0.0.1 (0: a free one); throws when it cannot.
  void Start(int port = 0);
  void Stop();
  int Port() const { return port_; }

  void SetCredentials(const std::string& user, const std::string& password);
  void SetPreview(Preview mode);
  // The error number every PTZ and cruise request is answered with (0 success).
  void SetPtzError(int error);
  // The point count the next cruise reads report, whatever was stored
  // (negative: the stored count).
  void SetCruiseCountOverride(int count);
  void SetRelayPipeline(const std::string& description);
  // Ends every running stream as a lost connection would.
  void CutStreams();

  std::vector<std::string> Notices() const;
  std::vector<PARGOSS_PTZ_INFO> PtzCalls() const;
  std::vector<PARGOSS_CRUISE_CONFIG> CruiseWrites() const;
  std::vector<STREAM_REQUEST> Streams() const;
  int ActiveStreams() const;
  int Logins() const;
  // Logins whose connection has not logged out yet.
  int OpenLogins() const;
  // The searches, detections and pictures of the gateway.
  AccessGatewaySearches& Searches() { return searches_; }
  // Device talks: the error number a talk request is answered with (0
  // success), device audio sent on every running talk, the index code of
  // every talk request, the audio frames the clients sent.
  void SetTalkError(int error);
  void SendTalkAudio(int voiceType, const std::vector<std::string>& frames);
  std::vector<std::string> TalkRequests() const;
  std::vector<std::string> TalkFrames() const;
  int ActiveTalks() const;
  // Waits until the predicate over this server holds, up to the time.
  bool WaitFor(const std::function<bool()>& done, int timeoutMs) const;

 private:
  void AcceptLoop();
  void Serve(int fd);
  void ServeNotice(int fd);
  void ServeProtocol(int fd);
  void Relay(int fd);
  std::string Answer(uint32_t kind, const std::string& body, bool& loggedIn);
  void ServeTalk(int fd, const std::string& body);

  int listen_ = -1;
  int port_ = 0;
  std::thread acceptor_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> cuts_{0};
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  std::vector<std::thread> workers_;
  std::vector<int> open_;
  std::string user_ = "admin";
  std::string password_ = "gateway";
  Preview preview_ = Preview::Status200;
  int ptzError_ = 0;
  int cruiseCount_ = -1;
  std::string pipeline_;
  std::vector<std::string> notices_;
  std::vector<PARGOSS_PTZ_INFO> ptz_;
  std::vector<PARGOSS_CRUISE_CONFIG> cruiseWrites_;
  std::map<std::pair<std::string, int>, PARGOSS_CRUISE_CONFIG> cruises_;
  std::vector<STREAM_REQUEST> streams_;
  int activeStreams_ = 0;
  int logins_ = 0;
  int openLogins_ = 0;
  AccessGatewaySearches searches_;
  int talkError_ = 0;
  std::vector<int> talks_;  // the running talks' connections
  std::vector<std::string> talkRequests_;
  std::vector<std::string> talkFrames_;
  int activeTalks_ = 0;
};

}  // namespace testbed
