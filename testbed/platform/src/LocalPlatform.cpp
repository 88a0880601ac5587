/*
 * Runs a set of test servers on the local machine and wires them together so that a client sees
 * one platform. Start brings them up in stages, each stage using ports and objects of the stages
 * before it, and finally maps service paths on the front address to the individual servers. Once
 * it has succeeded, Endpoints and ClientFiles tell a caller where everything is, and NewEvents is
 * polled for what clients have done since the last poll. An error travels as a string that names
 * the problem, and an empty string means success.
 */
#include "LocalPlatform.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <stdexcept>

#include "PlatformWall.h"
#include "StorageServer.h"
#include "ssotestbed/CasLoginServer.h"
#include "testbed/CascadeGatewayServer.h"
#include "testbed/GatewayServer.h"
#include "testbed/LivePlatform.h"
#include "testbed/PlatformFront.h"
#include "testbed/TestPki.h"
#include "testbed/WebSocketTestServer.h"

namespace testbed {

namespace {

// Recordings of every camera: one-minute segments from two hours before the
// platform started to an hour after it, which holds the launch links' span.
constexpr int64_t kRecordedBefore = 2 * 3600;
// 180 segments, about 120 before the start and 60 after it. A playback link ends 30 minutes before
// the time it was made, so links made up to roughly 90 minutes after the start still lie within
// the recordings.
constexpr int kRecordedMinutes = 3 * 60;

// Where the video-management service sends a record query: the search
// service, at every record location.
std::string PlayBackParam(int searchPort) {
  // Just the port varies: the camera in this document is fixed as cam-1, and the address inside
  // the query sends the client on to the search service.
  return "<Root><Camera><Id>1</Id><IndexCode>cam-1</IndexCode><DetailDevType>100</DetailDevType></Camera>"
         "<Query><ZoneId>5</ZoneId><Drumtal ip=\"127.0.0.1\" port=\"" +
         std::to_string(searchPort) + "\"/></Query><Cascade><Id>-1</Id></Cascade></Root>";
}

// Builds one entry of the server list. The id is derived from the code ("VMS01" gives "VMS01-id"),
// so distinct codes are enough to keep the ids distinct. The "https" entry goes into a second
// field list, apart from the plain fields.
soaptestbed::AppServer Server(const std::string& code, const std::string& type, int port) {
  return soaptestbed::AppServer{{{"code", code + "-id"},
                                 {"appCode", code},
                                 {"appTypeCode", type},
                                 {"domainCode", "D01"},
                                 {"ip", "127.0.0.1"},
                                 {"httpPort", std::to_string(port)},
                                 {"serverPort", "7000"}},
                                {{"https", "-1"}}};
}

int LoginPort(const ssotestbed::CasLoginServer& login) {
  const std::string address = login.Address();
  return std::stoi(address.substr(address.find(':') + 1));
}

// `key` is the name of the setting to change, so it has to match the key used in the settings
// file; Endpoints lists the same names.
std::string InUse(const char* what, const char* key, int port) {
  return std::string(what) + " cannot listen on 127.0.0.1:" + std::to_string(port) +
         " (is the port in use?): free it or change \"" + key + "\" in the settings file";
}

// A camera's record: its own index code and its rights, which a platform
// that hands out rights per camera (the gateway generation of the PTZ
// links, the compact player's, the web-form login's) checks. Every camera
// may be watched live (the compact player's right and the main window's),
// played back and searched, clipped and steered; the live-only camera only
// watched live. Codes that would need quoting get the plain record.
std::optional<std::string> CameraRecord(const std::string& indexCode) {
  // The code is pasted unescaped into the JSON below, so just letters, digits, "_", "-" and "."
  // get through, up to 64 characters. A quote or backslash would otherwise break the document. The
  // wall's stream callback relies on the same check before it puts a code into a URL.
  if (indexCode.empty() || indexCode.size() > 64 ||
      indexCode.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.") !=
          std::string::npos) {
    return std::nullopt;
  }
  // The live-only camera gets two rights, every other camera seven. The adjacent raw strings join
  // into one list, so the comma that ends the first piece is needed.
  const char* rights = indexCode == LocalPlatform::kLiveOnlyCamera
                           ? R"("vaz_010100","quelt_010100")"
                           : R"("vaz_010100","quelt_010100","quelt_010200","vaz_020100","vaz_020200",)"
                             R"("vaz_010400","quelt_010400")";
  return R"({"total":1,"dynres":[{"appCode":"vms01","name":"Camera","originalIndexCode":")" + indexCode +
         R"(","privCodes":[)" + rights + "]}]}";
}

// "case=<case archive> name=<resource name>" of a tool-service request.
std::string CaseOfRequest(const std::string& body) {
  // Finds the first "<name>" without attributes or prefix and takes the text up to the next "</".
  // For "<resourceName>a.jpg</resourceName>" that is "a.jpg". A missing element or a missing end
  // gives "?", so the event line keeps its shape.
  const auto element = [&body](const std::string& name) {
    const size_t open = body.find("<" + name + ">");
    if (open == std::string::npos) return std::string("?");
    // The 2 stands for the angle brackets around the name.
    const size_t from = open + name.size() + 2;
    const size_t close = body.find("</", from);
    if (close == std::string::npos) return std::string("?");
    // One journal line per request, whatever the name holds.
    std::string value = body.substr(from, close - from);
    for (char& c : value) {
      // The comparison is made on an unsigned value, so the bytes of UTF-8 characters, which may
      // be negative as plain char, are kept, while line breaks and tabs become "?".
      if (static_cast<unsigned char>(c) < 0x20) c = '?';
    }
    return value;
  };
  return "case=" + element("caseArchiveId") + " name=" + element("resourceName");
}

// Gives two digits for each byte, so 16 bytes make 32 digits. It returns an empty string when the
// random generator fails, which the caller has to check.
std::string RandomHex(size_t bytes) {
  std::string random(bytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(random.data()), static_cast<int>(bytes)) != 1) return std::string();
  return LowerHex(reinterpret_cast<const unsigned char*>(random.data()), bytes);
}

// Gives 32 hex digits, or an empty string when the digest cannot be computed.
std::string Md5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) return std::string();
  return LowerHex(digest, length);
}

// A file that cannot be read gives an empty string. MachineMacList counts on this: std::stoi and
// std::stol throw on an empty string, and the interface is then skipped.
std::string FirstLine(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// The hardware addresses the login form of a client on this machine names:
// the Ethernet interfaces that are up, by interface index, as
// "AA-BB-CC-DD-EE-FF" joined with ";" (at most 255 characters).
std::string MachineMacList() {
  // The interface index is kept beside the address because the directory is not listed in a
  // dependable order; the pairs are sorted by it afterwards.
  std::vector<std::pair<long, std::string>> found;
  std::error_code ec;
  // With the error code passed in, a machine without this directory gives an empty loop, and so an
  // empty list, instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", ec)) {
    const std::filesystem::path& dir = entry.path();
    long flags = 0, index = 0;
    try {
      if (std::stoi(FirstLine(dir / "type")) != 1) continue;  // Ethernet
      // Base 16 also accepts the "0x" the kernel writes in front: "0x1003" is read as 4099, whose
      // lowest bit says the interface is up.
      flags = std::stol(FirstLine(dir / "flags"), nullptr, 16);
      index = std::stol(FirstLine(dir / "ifindex"));
    } catch (const std::exception&) {
      continue;
    }
    std::string mac = FirstLine(dir / "address");
    // Six pairs of digits and five separators make 17 characters. The all-zero address is compared
    // in its colon form, so this test has to come before the replacement below.
    if ((flags & 1) == 0 || mac.size() != 17 || mac == "00:00:00:00:00:00") continue;  // IFF_UP
    std::replace(mac.begin(), mac.end(), ':', '-');
    std::transform(mac.begin(), mac.end(), mac.begin(), [](unsigned char c) { return std::toupper(c); });
    found.emplace_back(index, mac);
  }
  // Pairs compare by index first and as numbers, so interface 10 comes after interface 9.
  std::sort(found.begin(), found.end());
  std::string list;
  for (const auto& [index, mac] : found) list += (list.empty() ? "" : ";") + mac;
  // Fourteen addresses take 14 * 17 + 13 = 251 characters, so the limit matters from the fifteenth
  // on.
  return list.substr(0, 255);
}

}  // namespace

// Starts nothing. Most servers are created during Start, so the pointers to them stay null until
// their stage is reached.
LocalPlatform::LocalPlatform(const PlatformSettings& settings, const std::string& storageFolder)
    : settings_(settings), storageFolder_(storageFolder) {}

// Start may have returned early, which is why the pointers are checked before use. The cascade
// gateway is stopped here, while the object is still whole, because its callback reads live_
// through `this`.
LocalPlatform::~LocalPlatform() {
  apiGateway_.reset();
  if (login_) login_->Stop();
  if (websocket_) websocket_->Stop();
  if (cascade_) cascade_->Stop();
  for (soaptestbed::SoapTestServer* s : std::initializer_list<soaptestbed::SoapTestServer*>{
           &apps_, &cameras_, &devices_, &users_, &operLog_, &sso_, &search_, &caseTool_}) {
    s->Stop();
  }
}

// The first stage that fails ends the sequence, and its text is returned unchanged. Route comes
// last because it reads the ports of servers that the earlier stages start.
std::string LocalPlatform::Start() {
  std::string error = StartFixedPorts();
  if (error.empty()) error = StartSignOnAndGateway();
  if (error.empty()) error = StartServices();
  if (error.empty()) Route();
  return error;
}

// What a person or the launch links reach: taken first, so that a port in
// use is reported before anything else starts.
std::string LocalPlatform::StartFixedPorts() {
  front_ = std::make_unique<PlatformFront>(settings_.frontPort);
  if (front_->Port() == 0) return InUse("The platform address", "front_port", settings_.frontPort);
  // One object holds three servers: media, video management and access gateway. Each is checked on
  // its own below, so the message names the setting whose port was taken.
  live_ = std::make_unique<LivePlatform>(MediaServer::Options{}, static_cast<uint16_t>(settings_.mediaPort),
                                         settings_.vmsPort, settings_.gatewayPort);
  if (!live_->MediaStarted()) return InUse("The media server", "media_port", settings_.mediaPort);
  if (!live_->ServiceStarted()) return InUse("The video-management service", "vms_port", settings_.vmsPort);
  if (!live_->GatewayStarted()) return InUse("The access gateway", "gateway_port", settings_.gatewayPort);
  // Creates the parent folder as well, which also receives wall-decoder.ts here and LaunchKey.xml
  // and ca.pem in the next stage.
  std::filesystem::create_directories(storageFolder_);
  StorageServerOptions storage;
  storage.root = storageFolder_;
  storage.port = settings_.storagePort;
  storage.user = settings_.storageUser;
  storage.password = settings_.storagePassword;
  storage_ = std::make_unique<StorageServer>(storage);
  if (!storage_->Start()) return InUse("The storage server", "storage_port", settings_.storagePort);
  websocket_ = std::make_unique<WebSocketTestServer>();
  if (!websocket_->Start(static_cast<unsigned short>(settings_.websocketPort))) {
    return InUse("The WebSocket endpoint", "websocket_port", settings_.websocketPort);
  }
  // The wall is constructed in this stage so that its decoder port is claimed early. It is started
  // in StartServices, where it is given the callback that finds camera streams.
  wall_ = std::make_unique<PlatformWall>(settings_, (std::filesystem::path(storageFolder_).parent_path() /
                                                     "wall-decoder.ts").string());
  if (wall_->DecoderPort() == 0) return InUse("The wall decoder", "decoder_port", settings_.decoderPort);
  return std::string();
}

// The single-sign-on address serves the login page's web form and passes
// the service's calls on; the open-API gateway answers over HTTPS that the
// integration platform is this one, with the login page's account (its
// password as the form's first digest, as a gateway hands it out).
std::string LocalPlatform::StartSignOnAndGateway() {
  const std::filesystem::path folder = std::filesystem::path(storageFolder_).parent_path();
  // A new key is made at every start, so launch links encrypted for an earlier start do not match
  // the key file written now.
  if (!launchKey_.Make((folder / "LaunchKey.xml").string())) return "The launch key could not be made";
  // Has to run before the login page is set up, because PassOn needs the port this service listens
  // on.
  if (!sso_.Start(settings_.ssoPort)) return InUse("The single-sign-on service", "sso_port", settings_.ssoPort);
  login_ = std::make_unique<ssotestbed::CasLoginServer>();
  login_->SetAccount({settings_.ssoUser, settings_.ssoPassword, "127.0.0.1", MachineMacList(), "127.0.0.1", ""});
  login_->SetTicket(kTicket);
  // Calls below this path go on to the single sign-on service, so one address offers both the web
  // form and the service.
  login_->PassOn("/cas/services/", sso_.Port());
  if (!login_->Start(std::string(), settings_.ssoLoginPort)) {
    return InUse("The single-sign-on login page", "sso_login_port", settings_.ssoLoginPort);
  }
  // Creating the certificates reports failure by an exception, which is turned into the error
  // string that Start returns.
  try {
    pki_ = std::make_unique<TestPki>();
  } catch (const std::runtime_error& e) {
    return std::string("The open-API gateway's certificates could not be made: ") + e.what();
  }
  std::error_code ec;
  // Replaces the copy left by an earlier start; clients need the authority that belongs to the
  // certificate the gateway presents now.
  std::filesystem::copy_file(pki_->CaFile(), folder / "ca.pem", std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return "The test authority could not be copied to " + (folder / "ca.pem").string();
  apiGateway_ = std::make_unique<GatewayServer>(pki_->ServerCert(), pki_->ServerKey(), settings_.openApiPort);
  if (apiGateway_->Port() <= 0) return InUse("The open-API gateway", "openapi_port", settings_.openApiPort);
  // Sixteen random bytes give a secret of 32 hex digits, new at each start. It is kept in
  // appSecret_ because the launch links carry it too, and the gateway has to be given the same
  // value.
  appSecret_ = RandomHex(16);
  if (appSecret_.empty()) return "No application secret could be made";
  apiGateway_->SetApp(kAppKey, appSecret_);
  // Points the client back at the front address, whose server is already listening from the first
  // stage. The password goes out as its MD5 digest in hex, not in plain form.
  apiGateway_->SetUserAndAppAnswer(R"({"code":"0","msg":"success","userAndAppService":{"ip":"127.0.0.1","port":")" +
                                   std::to_string(FrontPort()) + R"(","userName":")" + settings_.ssoUser +
                                   R"(","password":")" + Md5Hex(settings_.ssoPassword) + R"("}})");
  return std::string();
}

std::string LocalPlatform::StartServices() {
  // These servers take no port from the settings. Clients reach them through the front address,
  // and Route reads the port each one got.
  for (soaptestbed::SoapTestServer* s : std::initializer_list<soaptestbed::SoapTestServer*>{
           &apps_, &cameras_, &devices_, &users_, &operLog_}) {
    if (!s->Start()) return "A platform service could not start on 127.0.0.1";
  }
  if (!search_.Start(settings_.searchPort)) return InUse("The search service", "search_port", settings_.searchPort);
  if (!caseTool_.Start(settings_.caseToolPort)) {
    return InUse("The tool service", "case_tool_port", settings_.caseToolPort);
  }
  // The wall's decoder pulls a camera's live stream from the media server.
  const std::string wallError = wall_->Start([this](const std::string& indexCode) {
    // The camera record is used just as a test here: a code it rejects gives an empty URL, and an
    // accepted one can go into the path unescaped.
    return CameraRecord(indexCode) ? live_->media.Url("/wall/" + indexCode) : std::string();
  });
  if (!wallError.empty()) return wallError;
  apps_.SetDomainCode(std::string("D01"));
  // Each port is read from a server that is already running, so this list has to be built after
  // the login page, the video-management service, the search service and the wall have started.
  apps_.SetServersWithExtField(std::vector<soaptestbed::AppServer>{
      Server("CAS01", "cas", LoginPort(*login_)), Server("VMS01", "vms", live_->service.Port()),
      Server("SEARCH01", "search", search_.Port()), Server(PlatformWall::kAppCode, "tvwall", wall_->AppPort())});
  apps_.SetStreamServer(Server("VMS01", "vms", live_->service.Port()));
  users_.SetUser(soaptestbed::Fields{
      {"id", "u-1"}, {"name", kUserName}, {"orgIndexCode", "org-1"}, {"code", "uc-1"}});
  users_.SetAuthCodes(std::string("codes"));
  // Single sign-on takes any ticket: a service ticket for the platform's user.
  const soaptestbed::Fields signOn{{"st", "ST-local"}, {"userid", "u-1"}, {"tgc", "TGC-local"},
                                   {"user_info", "u-1&operator&TGC-local"}};
  sso_.SetResult(soaptestbed::PellwickServer::Document("0", &signOn));
  operLog_.SetResult(std::string("ok"));
  // The plain record names no rights. It serves the codes for which CameraRecord, set on the next
  // line, gives no answer.
  cameras_.SetResult(std::string(R"({"total":1,"dynres":[{"appCode":"vms01","name":"Camera"}]})"));
  cameras_.SetAnswerer(CameraRecord);
  // Every camera plays the media server's moving test pattern live, and
  // the recordings server's pattern of the asked time in playback.
  live_->Answer(LIVE_CAMERA{});
  // The service keeps the preset and cruise-path names the client saves and
  // lists them back to the PTZ panel.
  live_->service.KeepPresets();
  // Playback needs a media server of its own, since the one inside live_ was made with default
  // options and this one has recordings switched on.
  MediaServer::Options recorded;
  recorded.recordings = true;
  recordings_ = std::make_unique<MediaServer>(recorded);
  if (!recordings_->Start(static_cast<uint16_t>(settings_.recordingsPort))) {
    return InUse("The recordings server", "recordings_port", settings_.recordingsPort);
  }
  live_->service.SetDrumtalResult(PlayBackParam(search_.Port()));
  // Dividing and multiplying by 60 rounds down to a whole minute: at time 10000, 10000 - 7200 =
  // 2800 becomes 2760.
  const int64_t firstMinute = (static_cast<int64_t>(time(nullptr)) - kRecordedBefore) / 60 * 60;
  // The record list carries the port of the recordings server, so that server must have started
  // first.
  search_.SetResult(soaptestbed::RecordList("127.0.0.1", recordings_->Port(), "cam-1", firstMinute, kRecordedMinutes));
  live_->gateway.SetCredentials(settings_.gatewayUser, settings_.gatewayPassword);
  cascade_ = std::make_unique<CascadeGatewayServer>(
      [this](const std::string&) { return live_->media.Url("/cascade/live"); });
  if (!cascade_->Start(settings_.cascadePort)) {
    return InUse("The cascade gateway", "cascade_port", settings_.cascadePort);
  }
  return std::string();
}

// The platform address serves the services a client finds there.
void LocalPlatform::Route() {
  const std::string services = std::string("/") + kWebApplication + "/services/";
  front_->Route(services + "remoteAppSystemService", apps_.Port());
  // The path rmpService is registered for two servers: here with the text "DEVICE_INFO" for the
  // devices and further down without one for the cameras. Keep the specific entry ahead of the
  // general one, with the wall's routes between them.
  front_->Route(services + "rmpService", devices_.Port(), "DEVICE_INFO");
  wall_->Route(*front_, services);
  front_->Route(services + "rmpService", cameras_.Port());
  front_->Route(services + "remoteUserService", users_.Port());
  // The user server answers for two service paths, this one and the one before.
  front_->Route(services + "userAuthWebService", users_.Port());
  front_->Route(services + "remoteOperLogService", operLog_.Port());
  front_->Route(services + "toolService", caseTool_.Port());
}

// May be called once Start has succeeded, as it reads through pointers that are null before. The
// ports come from the servers themselves and not from the settings, and each entry begins with the
// name of its setting.
std::vector<LocalPlatform::ENDPOINT> LocalPlatform::Endpoints() const {
  return {{"front_port", "platform address (application system, resources, users, operation log)", FrontPort()},
          {"media_port", "RTSP media server (live cameras)", live_->media.Port()},
          {"recordings_port", "RTSP media server (recordings)", recordings_->Port()},
          {"storage_port", "storage REST server", StoragePort()},
          {"websocket_port", "WebSocket endpoint", websocket_->Port()},
          {"vms_port", "video-management service", live_->service.Port()},
          {"sso_port", "single sign-on service", sso_.Port()},
          {"sso_login_port", "single sign-on login page and service address", LoginPort(*login_)},
          {"openapi_port", "open-API gateway (HTTPS)", ApiGatewayPort()},
          {"search_port", "search service", search_.Port()},
          {"gateway_port", "access gateway (PTZ, cruise, relayed streams)", live_->gateway.Port()},
          {"cascade_port", "cascade gateway", cascade_->Port()},
          {"wall_port", "wall server", wall_->WallPort()},
          {"wall_app_port", "wall application's server (names the wall server)", wall_->AppPort()},
          {"decoder_port", "wall decoder (pulls the cameras it shows)", wall_->DecoderPort()},
          {"case_tool_port", "tool service of the direct-upload generation (cases)", caseTool_.Port()}};
}

// Each source hands over its whole log, and a counter per source remembers how much of it has been
// reported. With 5 entries and a counter of 3, entries 3 and 4 are reported and the counter ends
// at 5. Events are grouped by source, so their order is not the order in time. A successful Start
// is required.
std::vector<std::string> LocalPlatform::NewEvents() {
  std::vector<std::string> events;
  const std::vector<PARGOSS_PTZ_INFO> ptz = live_->gateway.PtzCalls();
  for (; ptzSeen_ < ptz.size(); ++ptzSeen_) {
    const PARGOSS_PTZ_INFO& call = ptz[ptzSeen_];
    // The camera code sits in a fixed-size field that may be filled to its end without a
    // terminating zero, so the length is bounded by the field.
    const std::string camera(call.cameraIndexCode, strnlen(call.cameraIndexCode, sizeof call.cameraIndexCode));
    std::string event = "ptz camera=" + camera + " command=" + std::to_string(call.command) +
                        " stop=" + std::to_string(call.stopFlag) + " speed=" + std::to_string(call.speed);
    // A 3D zoom names the rectangle drawn over the picture, each edge in
    // 0..255 of the video's width or height.
    if (call.command == 99) {
      event += " rect=" + std::to_string(call.rect[0]) + "," + std::to_string(call.rect[1]) + "," +
               std::to_string(call.rect[2]) + "," + std::to_string(call.rect[3]);
    }
    events.push_back(std::move(event));
  }
  const std::vector<std::string> recorded = recordings_->Requests();
  for (; recordingsSeen_ < recorded.size(); ++recordingsSeen_) {
    // Other requests are passed over, yet the counter moves past them, so they are not looked at
    // again.
    if (recorded[recordingsSeen_].rfind("PLAY ", 0) == 0) events.push_back("recording " + recorded[recordingsSeen_]);
  }
  const std::vector<StorageRequest> storage = storage_->Requests();
  for (; storageSeen_ < storage.size(); ++storageSeen_) {
    const StorageRequest& request = storage[storageSeen_];
    // Requests that carry no file name are counted but not reported.
    if (!request.fileName.empty()) events.push_back("storage upload file=" + request.fileName);
  }
  const std::vector<std::string> filed = caseTool_.Requests();
  for (; caseToolSeen_ < filed.size(); ++caseToolSeen_) {
    events.push_back("case resource saved " + CaseOfRequest(filed[caseToolSeen_]));
  }
  // Asks with a wait of 0 whether one more client has joined than was counted, so each connection
  // gives one event and the poll does not block.
  while (websocket_->WaitConnections(websocketSeen_ + 1, 0)) {
    ++websocketSeen_;
    events.push_back("websocket client joined");
  }
  // Also asks with a wait of 0, then reports the texts beyond those already counted.
  const std::vector<std::string> texts = websocket_->WaitTexts(websocketTextsSeen_ + 1, 0);
  for (; websocketTextsSeen_ < texts.size(); ++websocketTextsSeen_) {
    events.push_back("websocket text " + texts[websocketTextsSeen_]);
  }
  // The wall is asked for its new events directly, so no counter is kept for it here.
  for (std::string& event : wall_->NewEvents()) events.push_back(std::move(event));
  const std::vector<bool> logins = login_->PostsAccepted();
  for (; loginPostsSeen_ < logins.size(); ++loginPostsSeen_) {
    events.push_back(std::string("sso login form ") + (logins[loginPostsSeen_] ? "accepted" : "refused"));
  }
  const std::vector<GatewayRequest> calls = apiGateway_->Requests();
  for (; apiGatewaySeen_ < calls.size(); ++apiGatewaySeen_) {
    const GatewayRequest& call = calls[apiGatewaySeen_];
    // The query part of the target is left out of the journal; a target without "?" is kept whole.
    events.push_back("api gateway " + call.method + " " + call.target.substr(0, call.target.find('?')) +
                     (call.signatureOk ? " signed" : " signature refused"));
  }
  return events;
}

// This and the two port getters below read through pointers that Start fills, so none of them may
// be called earlier. LaunchLinks uses all three to build its addresses.
int LocalPlatform::FrontPort() const { return front_->Port(); }

int LocalPlatform::StoragePort() const { return storage_->port(); }

int LocalPlatform::ApiGatewayPort() const { return apiGateway_->Port(); }

std::vector<LocalPlatform::CLIENT_FILE> LocalPlatform::ClientFiles() const {
  // The folder and file names must agree with those StartSignOnAndGateway writes to. The paths are
  // made absolute so that a client started from another working directory still finds the files.
  const std::filesystem::path folder = std::filesystem::path(storageFolder_).parent_path();
  return {{"launch_key_file", "KAVREL_LAUNCH_KEY_FILE", std::filesystem::absolute(folder / "LaunchKey.xml").string()},
          {"ca_file", "KAVREL_CA_FILE", std::filesystem::absolute(folder / "ca.pem").string()}};
}

}  // namespace testbed
