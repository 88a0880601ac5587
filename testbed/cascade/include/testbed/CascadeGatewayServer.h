// The cascade gateway's stand-in for the tests: on 127.0.0.1 at a port
// chosen at run time, it takes logins, answers record queries with the packs
// it was given, answers live and playback stream requests with a stream of
// the media server, takes playback controls and keeps every PTZ record it
// received.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace testbed {

class CascadeGatewayServer {
 public:
  // `streamUrl` maps a camera index code to the RTSP URL that plays it.
  explicit CascadeGatewayServer(std::function<std::string(const std::string&)> streamUrl);
  ~CascadeGatewayServer();

  // Listens on `port` of 127.0.0.1 (0: a free one).
  bool Start(int port = 0);
  void Stop();
  int Port() const { return m_port; }

  // One answer of a record query: code 0 more follow, 1 final, other values
  // an error; an empty document is sent as none.
  struct HistoryPack {
    int code = 1;
    std::string document;
  };
  // The answers to a query of `location`, sent right after its "OK" in this
  // order; a location without packs gets none.
  void SetHistory(int location, std::vector<HistoryPack> packs);
  // The packs of `location` (-1: of every location) are kept back until
  // ReleaseHistory sends them (to every connected client) and the hold ends.
  void HoldHistory(int location);
  void ReleaseHistory();
  // Playback requests wait for their answer while held.
  void HoldPlayback(bool hold);
  // Record queries, playback streams and playback controls are refused with
  // the code while it is not 0.
  void RefuseHistory(int code);
  void RefusePlayback(int code);
  void RefuseControls(int code);
  // Maps a camera index code to the RTSP URL of its recordings (the client
  // adds the span); unset, the live URL.
  void SetPlaybackUrl(std::function<std::string(const std::string&)> url);
  int ActivePlaybacks() const;

  // Sends a gateway message of `type` with `code` to every connected client.
  void Notify(int type, int code);
  // Logins are refused with this code while it is not 0.
  void RefuseLogins(int code);

  // Voice talks: sessions from 1. The voice type announced (message 16)
  // right after a talk's answer, -1 for none; talk starts and stops are
  // refused with the code while it is not 0.
  void SetTalkVoiceType(int voiceType);
  void RefuseTalks(int code);
  void RefuseTalkStops(int code);
  // Message 16 with the voice type, and camera audio (type 1 data, 0 head),
  // to the talk's client.
  void AnnounceVoiceType(int session, int voiceType);
  void SendTalkAudio(int session, int type, const std::vector<std::string>& frames);
  int LastTalkSession() const;
  int ActiveTalks() const;
  int TalkStops() const;
  std::vector<std::string> TalkFrames() const;  // the audio the clients sent

  int Logins() const;
  int Logouts() const;
  int ActiveStreams() const;
  std::vector<std::string> Requests() const;  // every request line
  std::vector<std::vector<unsigned char>> PtzRecords() const;
  bool WaitFor(const std::function<bool()>& ready, int ms) const;

 private:
  void Serve();
  void Talk(int fd);
  std::string Answer(const std::string& line);
  std::string AnswerTalk(const std::string& verb, std::istringstream& words);
  std::string AnswerPlayback(const std::string& verb, std::istringstream& words, std::unique_lock<std::mutex>& hold);
  void SendLine(const std::string& line);

  std::function<std::string(const std::string&)> m_streamUrl;
  int m_listen = -1;
  int m_port = 0;
  std::thread m_acceptor;
  std::mutex m_sendLock;  // lines to the clients, answers and messages
  mutable std::mutex m_lock;
  mutable std::condition_variable m_changed;
  std::vector<int> m_clients;
  std::vector<std::thread> m_talkers;
  int m_refuse = 0;
  int m_logins = 0;
  int m_logouts = 0;
  int m_streams = 0;
  std::vector<std::string> m_requests;
  std::vector<std::vector<unsigned char>> m_ptz;
  std::map<int, std::vector<HistoryPack>> m_history;
  int m_refuseHistory = 0;
  int m_heldLocation = 0;
  std::vector<std::string> m_heldPacks;
  bool m_holdPlayback = false;
  int m_refusePlayback = 0;
  int m_refuseControls = 0;
  int m_playbacks = 0;
  std::function<std::string(const std::string&)> m_playbackUrl;
  int m_talkVoiceType = -1;
  int m_refuseTalks = 0;
  int m_refuseTalkStops = 0;
  int m_lastTalk = 0;
  int m_activeTalks = 0;
  int m_talkStops = 0;
  std::vector<std::string> m_talkFrames;
};

}  // namespace testbed
