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

  // Walls, display areas, screens, monitor groups and decoders.
  vms::Tvwall* AddTvwall(const std::string& name, std::string& error);
  bool DeleteTvwall(int wall, std::string& error);
  vms::Tvwall* SaveTvwall(int wall, bool save, std::string& error);
  vms::Tvwall* StopALlDecode(int wall, std::string& error);
  bool SwitchScene(int wall, int scene, std::string& error);
  vms::DlpInfo* AddDlp(int wall, vms::DlpInfo dlp, std::string& error);
  vms::DlpInfo* ModifyDlp(int wall, int dlp, int left, int top, int width, int height, std::string& error);
  bool DeleteDlp(int wall, int dlp, std::string& error);
  vms::Monitor* AttachMonitor(int wall, int dlp, int pos, int decoder, int monitor, std::string& error);
  bool DetachMonitor(int wall, int dlp, int pos, std::string& error);
  vms::Monitor* SetDiv(int wall, int dlp, int pos, int div, std::string& error);
  vms::Monitor* SetResolution(int wall, int dlp, int pos, int resolution, std::string& error);
  vms::Monitor* SetFormat(int wall, int dlp, int pos, int format, std::string& error);
  int MakeMonitorGroup(int wall, int dlp, std::vector<int> positions, std::string& error);
  bool DelMonitorGroup(int wall, int dlp, int group, std::string& error);
  vms::DecoderInfo* AddDecoder(int wall, vms::DecoderInfo decoder, std::string& error);
  bool DeleteDecoder(int wall, int decoder, std::string& error);
  vms::DecoderInfo* GetDecoderServer(int wall, int decoder, std::string& error);

  // Sub-windows of screens.
  vms::SubWnd* StartRealPlayOnSubWnd(int wall, int dlp, int pos, int sub, const std::string& url,
                                     std::string& error, const std::string& name);
  vms::SubWnd* StopRealPlayOnSubWnd(int wall, int dlp, int pos, int sub, std::string& error);
  vms::SubWnd* SetAlarmSubWnd(int wall, int dlp, int pos, int sub, bool alarm, std::string& error);
  vms::SubWnd* StartPlayBackOnSubWnd(int wall, int dlp, int pos, int sub, std::string& error);
  vms::SubWnd* StopPlayBackOnSubWnd(int wall, int dlp, int pos, int sub, std::string& error);

  // Joint windows and their sub-windows.
  vms::JointWnd* CreateJointWnd(int wall, int dlp, int first, int last, std::string& error);
  vms::JointWnd* CreateJointWnd(int wall, int dlp, std::vector<int>& positions, int row, int col,
                                std::string& error);
  bool DelJointWnd(int wall, int dlp, int joint, std::string& error);
  vms::Wnd* OpenWnd(int wall, int dlp, int joint, int left, int top, int width, int height,
                    std::string& error);
  vms::JointSubWnd* ModifyJointSub(int wall, int dlp, int joint, int sub, int left, int top, int width,
                                   int height, std::string& error);
  vms::JointSubWnd* SetJointSubWndLayer(int wall, int dlp, int joint, int sub, std::string& error);
  bool DelJointSubWnd(int wall, int dlp, int joint, int sub, std::string& error);
  vms::JointSubWnd* StartRealPlayOnJoint(int wall, int dlp, int joint, int sub, const std::string& url,
                                         std::string& error, const std::string& name);
  vms::JointSubWnd* StoptRealPlayOnJoint(int wall, int dlp, int joint, int sub, std::string& error);
  vms::JointSubWnd* SetAlarmJointSubWnd(int wall, int dlp, int joint, int sub, bool alarm, std::string& error);
  vms::JointSubWnd* StartPlayBackOnJoint(int wall, int dlp, int joint, int sub, std::string& error);
  vms::JointSubWnd* StoptPlayBackOnJoint(int wall, int dlp, int joint, int sub, std::string& error);

  // Floating windows.
  vms::FloatWnd* CreateFloatWnd(int wall, int dlp, int left, int top, int width, int height, std::string& error);
  vms::FloatWnd* MoveFloatWnd(int wall, int dlp, vms::FloatWnd& wnd, std::string& error);
  vms::FloatWnd* SetDivFloatWnd(int wall, int dlp, int id, int div, std::string& error);
  vms::FloatWnd* SetLayerFloatWnd(int wall, int dlp, int id, int layer, std::string& error);
  bool DelFloatWnd(int wall, int dlp, int id, std::string& error);

  // Scenes and cycle plans.
  vms::SceneInfo* NewScene(int wall, vms::SceneInfo& scene, std::string& error);
  int SaveSceneAs(int wall, vms::SceneInfo& scene, std::string& error);
  bool SaveScene(int wall, vms::SceneInfo& scene, std::string& error);
  bool DeleteScene(int wall, int scene, std::string& error);
  vms::CycleInfo* AddCyclePlan(int wall, int scene, vms::CycleInfo& plan, std::string& error);
  vms::CycleInfo* ModifyCyclePlan(int wall, int scene, vms::CycleInfo& plan, std::string& error);
  bool DelCyclePlan(int wall, int scene, int cycle, std::string& error);
  bool CtrlCyclePlan(int wall, int scene, int cycle, int ctrl, std::string& error);
  // Returns whether the plan's status was read (the answer itself is not kept).
  bool GetCyclePlanStatus(int wall, int scene, int cycle, std::string& error);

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
  vms::Wnd StartRealPlayByAnalogInput(int wall, std::string& uri, int decoder, int input, std::string& error);
  bool ModifyJointSub(int wall, std::string uri, vms::Wnd& wnd, std::string& error);
  bool MoveFloatWnd(int wall, std::string uri, vms::FloatWnd& wnd, std::string& error);
  bool DelFloatWnd(int wall, int dlp, int wnd, std::string uri, std::string& error);
  bool SetWndLayer(int wall, std::string uri, int layer, std::string& error);
  bool OpenAudio(int wall, std::string uri, int audio, std::string& error);
  // value travels serialized under the parameter name, "null" when it
  // serializes to nothing.
  bool SetWndOpt(int wall, const std::string& uri, const std::string& name, google::protobuf::Message* value,
                 std::string& error);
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
  // Sends the request with the cached element as the answer's target and
  // copies the answer into it on success.
  template <class M>
  M* Replace(M* cached, const char* verb, const std::string& path, const ploxen::Params& params,
             int expected, std::string& error);
  vms::SubWnd* SubWndRequest(int wall, int dlp, int pos, int sub, const ploxen::Params& params,
                             std::string& error);
  // PUT .../wnd/move/ of the window at uri to the place given.
  bool MoveByUri(int wall, const std::string& uri, int left, int top, int width, int height, vms::Wnd& answer,
                 std::string& error);
  vms::FloatWnd* FloatRequest(int wall, int dlp, int id, const std::string& tail, const ploxen::Params& params,
                              std::string& error);
  vms::JointWnd* AddJoint(int wall, int dlp, const ploxen::Params& params, std::string& error);
  vms::JointSubWnd* JointSubRequest(int wall, int dlp, int joint, int sub, const std::string& tail,
                                    const ploxen::Params& params, std::string& error);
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
