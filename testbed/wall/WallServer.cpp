/*
 * Runs an HTTP server on a thread of its own and sends GET, PUT, POST and DELETE requests through
 * one handler. Handle records the request, then looks for a scripted answer, then tries BuiltIn,
 * and answers 404 when neither has one. A realplay start or stop on a numbered window passes
 * through ToDecoder before it is answered. Model, scripts, records and stream source are shared by
 * the caller's thread and the server's, so one mutex guards them all.
 */
#include "WallServer.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <sstream>

#include "DecoderLink.h"
#include "testbed/ListenInBackground.h"

namespace testbed {

WallServer::WallServer(vms::TvwallList model, int port) : model_(std::move(model)) {
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); };
  server_.Get(".*", handler);
  server_.Put(".*", handler);
  server_.Post(".*", handler);
  server_.Delete(".*", handler);
  // The port is settled before the listening thread starts and is not written again, so Port() can
  // read it without the lock.
  port_ = BindLoopback(server_, port);
  thread_ = ListenInBackground(server_);
}

WallServer::~WallServer() {
  server_.stop();
  // The join waits until no handler can use the members any more; destroying a std::thread that is
  // still joinable would end the process.
  thread_.join();
}

void WallServer::SetModel(const vms::TvwallList& model) {
  std::lock_guard lock(mutex_);
  model_ = model;
}

void WallServer::SetStreamSource(std::function<std::string(const std::string&)> stream) {
  std::lock_guard lock(mutex_);
  stream_ = std::move(stream);
}

void WallServer::Answer(const std::string& method, const std::string& path, int status, std::string body) {
  std::lock_guard lock(mutex_);
  // A second answer for the same method and path replaces the first; an answer is not used up by a
  // request.
  scripted_[{method, path}] = {status, std::move(body)};
}

std::vector<WallServer::Record> WallServer::Records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

void WallServer::ClearRecords() {
  std::lock_guard lock(mutex_);
  records_.clear();
}

bool WallServer::WaitForRecords(size_t count, int timeoutMs) const {
  std::unique_lock lock(mutex_);
  // The count is checked before the first sleep, so earlier requests count too: it is the total
  // since the last ClearRecords, not the number of new ones.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return records_.size() >= count; });
}

std::string WallServer::ErrorBody(int code, const std::string& text) {
  vms::ErrorInfo info;
  info.set_error_code(code);
  info.set_error_info(text);
  return info.SerializeAsString();
}

void WallServer::Handle(const httplib::Request& req, httplib::Response& res) {
  // Held until the answer is built, the decoder's reply included, so requests are served one at a
  // time. The stream function also runs under it and must not call back into this server, as the
  // mutex is not recursive.
  std::lock_guard lock(mutex_);
  records_.push_back({req.method, req.path, {req.params.begin(), req.params.end()}});
  changed_.notify_all();
  const auto scripted = scripted_.find({req.method, req.path});
  if (scripted != scripted_.end()) {
    res.status = scripted->second.first;
    res.set_content(scripted->second.second, "application/protobuf");
  } else if (!BuiltIn(req, res)) {
    res.status = 404;
    res.set_content(ErrorBody(404, "no such request"), "application/protobuf");
  }
}

// The model and the window requests, answered as the real server answers.
bool WallServer::BuiltIn(const httplib::Request& req, httplib::Response& res) {
  if (req.method == "GET" && req.path == "/api/tvwall/data") {
    res.set_content(model_.SerializeAsString(), "application/protobuf");
    return true;
  }
  // "/api/tvwall/{wall}/wnd/..." split at its slashes.
  std::vector<std::string> parts;
  std::stringstream in(req.path);
  // The leading slash makes the first part empty: "/api/tvwall/11/wnd/110/realplay" gives seven
  // parts, with "11" at index 3, "110" at 5 and "realplay" at 6.
  for (std::string part; std::getline(in, part, '/');) parts.push_back(part);
  auto number = [](const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
  };
  if (parts.size() < 5 || parts[1] != "api" || parts[2] != "tvwall" || !number(parts[3]) || parts[4] != "wnd")
    return false;
  const std::string tail = parts.size() > 5 ? parts[5] : "";
  vms::Wnd wnd;
  if (parts.size() == 7 && number(tail) && parts[6] == "realplay" &&
      (req.method == "PUT" || req.method == "DELETE")) {
    const std::string refused = ToDecoder(req, std::stoi(parts[3]), std::stoi(tail));
    if (!refused.empty()) {
      res.status = 500;
      res.set_content(ErrorBody(500, refused), "application/protobuf");
      return true;
    }
    // Built from the request alone: a window number the model does not hold is answered with 200
    // as well.
    wnd.set_wnd_id(std::stoi(tail));
    wnd.set_status(req.method == "PUT" ? 1 : 0);
    if (req.has_param("url")) wnd.set_stream_url(req.get_param_value("url"));
    if (req.has_param("index_code")) wnd.mutable_camera()->set_index_code(req.get_param_value("index_code"));
  } else if (parts.size() <= 6 && (tail.empty() || tail == "realplay" || tail == "playback" || tail == "pbheartbeat") &&
             req.has_param("wnd_uri")) {
    wnd.set_wnd_uri(req.get_param_value("wnd_uri"));
    // Windows named by wnd_uri are answered without asking a decoder; whatever is not a DELETE
    // counts as started.
    wnd.set_status(req.method == "DELETE" ? 0 : 1);
  } else {
    return false;
  }
  res.set_content(wnd.SerializeAsString(), "application/protobuf");
  return true;
}

std::string WallServer::ToDecoder(const httplib::Request& req, int wall, int window) {
  // No stream source, an unknown window and a window without a decoder all return empty, which the
  // caller takes as success.
  if (!stream_) return std::string();
  const vms::Wnd* found = nullptr;
  for (const vms::Tvwall& w : model_.tvwall_list()) {
    if (w.tvwall_id() != wall) continue;
    for (const vms::DlpInfo& area : w.dlp_list())
      for (const vms::Monitor& screen : area.monitor_list())
        for (const vms::Wnd& wnd : screen.wnd_list())
          if (wnd.wnd_id() == window) found = &wnd;
  }
  if (found == nullptr || !found->has_decoder()) return std::string();
  std::string url;
  if (req.method == "PUT") {
    // The request's own url wins over the index code. A start that ends up without an address is
    // refused here, because an empty url is what a DELETE passes on to Show.
    url = req.has_param("url") ? req.get_param_value("url") : stream_(req.get_param_value("index_code"));
    if (url.empty()) return "no stream for camera " + req.get_param_value("index_code");
  }
  return DecoderLink::Show(found->decoder(), found->decode_channel(), url);
}

}  // namespace testbed
