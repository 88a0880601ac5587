// The plug-in's one client of the wall server: requests, the cached wall
// model of the current server and the window index built from it.
//
// Every request and every cache read runs under one lock, so the dialog, the
// wall switch thread and the heartbeat threads never interleave their parts
// of a request. Pointers handed out point into the cache and stay valid
// until that element is removed or the model is refreshed.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "pendrova/TvwallRecords.h"
#include "ploxen/PloxenClient.h"
#include "tvwall.pb.h"

class CTvwallClient {
 public:
  enum CODE { OK = 0, NO_SERVER = 1, SERVER_ERROR = 2, UNREADABLE = 3 };
  using Callback = void (*)(std::string);

  // One wall server, as a request addresses it.
  struct Server {
    std::string address;
    int port = 0;
  };

  static CTvwallClient& GetInstanse();

  void Init(const std::vector<tagUITvwallList>& walls, unsigned timeoutSeconds = 30,
            bool https = false, const std::string& caFile = {});
  void Fini();
  // An empty address leaves the current server as it was: it would
  // otherwise make every later request fail until the next wall switch.
  void SetHost(const std::string& address, int port);
  Server CurrentServer() const;
  void SetErrorCallBack(Callback callback);
  void SetLogCallBack(Callback callback);
  global::tagTvwall* GetTvwallList();
  int SwitcTvwall(int index);
  CODE UpdateAllData();

  static std::string UTF8ToGB(const char* text);
  static std::string GBToUTF8(const char* text);

  vms::Tvwall* GetTvwall(int wall);
  vms::DlpInfo* GetDlp(int wall, int dlp);
  vms::Monitor* GetMonitor(int wall, int dlp, int pos);
  vms::SubWnd* GetSubWnd(int wall, int dlp, int pos, int sub);
  vms::JointWnd* GetJoint(int wall, int dlp, int joint);
  vms::JointSubWnd* GetJointSubWnd(int wall, int dlp, int joint, int sub);
  vms::FloatWnd* GetFloatWnd(int wall, int dlp, int id);
  vms::SceneInfo* GetSceneInfo(int wall, int scene);
  vms::CycleInfo* GetCyclePlan(int wall, int scene, int cycle);
  vms::DecoderInfo* GetDecoderLocal(int wall, int decoder, std::string& error);
  bool GetAllCycleInfo(int wall, std::vector<vms::CycleInfo*>& plans);
  bool GetWndInfoLocal(int wall, std::string uri, vms::Wnd& wnd, std::string& error);

  // Windows addressed by number or by URI.
  vms::Wnd StartRealPlayOnWnd(int wall, int wnd, std::string& code, std::string& error, int kind);
  bool StopRealPlayOnWnd(const char* address, int port, int wall, int wnd);
  bool StopRealPlayOnWnd(int wall, int wnd, std::string& error);
  bool SetAlarmWnd(int wall, int wnd, int level, std::string& error);
  vms::Wnd StartRealPlay(int wall, std::string uri, std::string& code, std::string& error);
  bool StopRealPlay(int wall, std::string uri, std::string& error);
  vms::Wnd StartPlayBack(int wall, std::string uri, std::string& error);
  bool StopPlayBack(int wall, const std::string& uri, std::string& error);
  bool StartHB(int wall, std::string uri, std::string& error);
  bool GetWndInfo(int wall, std::string uri, vms::Wnd& wnd, std::string& error);
  // A playback keeps the server it was started on for its heartbeats and
  // its stop, whatever wall the dialog switches to meanwhile.
  bool StopPlayBack(const Server& server, int wall, const std::string& uri, std::string& error);
  bool StartHB(const Server& server, int wall, std::string uri, std::string& error);

  CTvwallClient() = default;
  ~CTvwallClient();
  CTvwallClient(const CTvwallClient&) = delete;
  CTvwallClient& operator=(const CTvwallClient&) = delete;

 private:
  enum class Outcome { Ok, NoServer, BadStatus, Unreadable };
  // One whole request: server check, send, status check, reading the answer
  // (none for nullptr). body, when given, receives the answer body.
  Outcome Send(const Server& server, const char* verb, const std::string& path,
               const ploxen::Params& params, int expected, google::protobuf::Message* answer,
               std::string& error, std::string* body = nullptr);
  bool Request(const Server& server, const char* verb, const std::string& path,
               const ploxen::Params& params, int expected, google::protobuf::Message* answer,
               std::string& error) {
    return Send(server, verb, path, params, expected, answer, error) == Outcome::Ok;
  }
  bool StopByUri(const Server& server, const std::string& path, const std::string& uri,
                 std::string& error);
  static void SetErrorMsg(const std::string& body, std::string& error, bool convert);
  void GenerateTvWnd(int wallId, vms::Tvwall& wall);
  void Log(const std::string& text);

  mutable std::recursive_mutex lock_;
  Server server_;
  vms::TvwallList model_;
  std::map<int, std::map<std::string, vms::Wnd>> windows_;
  Callback errorCallback_ = nullptr;
  Callback logCallback_ = nullptr;
  global::tagTvwall* list_ = nullptr;
  ploxen::PloxenClient http_;
};
