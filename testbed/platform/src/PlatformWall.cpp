/*
 * Runs a small video wall from a decoder, a wall server and two services with set answers. The
 * decoder exists from construction on, so its port is known when Start builds the wall server
 * around it; the wall server's own port then goes into the application's answer, which is how a
 * client is led to it. WallPort and NewEvents use the wall server and so need a Start that got as
 * far as making it.
 */
#include "PlatformWall.h"

#include "WallDecoder.h"
#include "WallFixtures.h"
#include "WallServer.h"
#include "testbed/PlatformFront.h"

namespace testbed {

namespace {

// Each pair brings its own leading blank, so the result can follow a path directly: a=1 and b=2
// give " a=1 b=2". A repeated name appears once for each value.
std::string Params(const std::multimap<std::string, std::string>& params) {
  std::string text;
  for (const auto& [name, value] : params) text += " " + name + "=" + value;
  return text;
}

}  // namespace

PlatformWall::PlatformWall(const PlatformSettings& settings, const std::string& decoderFile)
    : settings_(settings),
      decoder_(std::make_unique<WallDecoder>(decoderFile, settings.decoderPassword, settings.decoderPort)) {}

// The services stop first. The members then go in reverse order of declaration, so the wall server
// is gone before the decoder it was given.
PlatformWall::~PlatformWall() {
  walls_.Stop();
  app_.Stop();
}

int PlatformWall::DecoderPort() const { return decoder_->Port(); }

int PlatformWall::WallPort() const { return server_->Port(); }

std::string PlatformWall::Start(std::function<std::string(const std::string&)> stream) {
  if (!walls_.Start()) return "A wall service could not start on 127.0.0.1";
  if (!app_.Start(settings_.wallAppPort)) {
    return "The wall application's server cannot listen on 127.0.0.1:" + std::to_string(settings_.wallAppPort) +
           " (is the port in use?): free it or change \"wall_app_port\" in the settings file";
  }
  server_ = std::make_unique<WallServer>(
      OneWallDecoded(LocalDecoder(decoder_->Port(), settings_.decoderUser, settings_.decoderPassword)),
      settings_.wallPort);
  // The constructor reports no error itself; a port that is not positive tells that it could not
  // listen.
  if (server_->Port() <= 0) {
    return "The wall server cannot listen on 127.0.0.1:" + std::to_string(settings_.wallPort) +
           " (is the port in use?): free it or change \"wall_port\" in the settings file";
  }
  server_->SetStreamSource(std::move(stream));
  walls_.SetResult(std::string(R"({"total":1,"dynres":[{"id":11,"appCode":")") + kAppCode +
                   R"(","name":"east","originalIndexcode":"wall-east","orbeltIndexCode":"wall-east"}]})");
  // The port is asked of the running server, because with "wall_port" at 0 the setting does not
  // tell which one was taken.
  app_.SetResult(R"(<rows><row proxyIp="127.0.0.1" proxyPort=")" + std::to_string(server_->Port()) +
                 R"("/></rows>)");
  return std::string();
}

void PlatformWall::Route(PlatformFront& front, const std::string& services) const {
  front.Route(services + "rmpService", walls_.Port(), "TVWALL_INFO");
}

std::vector<std::string> PlatformWall::NewEvents() {
  std::vector<std::string> events;
  // The counter is an index into a list that has to keep growing: with 3 seen and 5 recorded,
  // entries 3 and 4 are reported and the counter ends at 5. Requests come before decoder lines,
  // whatever their order in time.
  const std::vector<WallServer::Record> requests = server_->Records();
  for (; requestsSeen_ < requests.size(); ++requestsSeen_) {
    const WallServer::Record& r = requests[requestsSeen_];
    events.push_back("wall " + r.method + " " + r.path + Params(r.params));
  }
  const std::vector<std::string> shown = decoder_->Snapshot().shown;
  for (; shownSeen_ < shown.size(); ++shownSeen_) events.push_back("wall decoder " + shown[shownSeen_]);
  return events;
}

}  // namespace testbed
