/*
 * Keeps one WebSocket client connection alive on a dedicated thread and hands its events to a
 * callback. Start launches the thread that runs the event loop, and connecting, the handlers,
 * retries and the final close all run there. Send may come from another thread, so the mutex
 * guards the handle and the connected flag that both sides use. Stop raises a flag that silences
 * reports and retries, then joins the thread.
 */
#include "COndrevyLink.h"

namespace {
constexpr long kReconnectPauseMs = 500;
}

COndrevyLink::COndrevyLink(std::string url, ONDREVY_CALLBACK callback)
    : url_(std::move(url)), callback_(callback) {
  client_.clear_access_channels(websocketpp::log::alevel::all);
  client_.clear_error_channels(websocketpp::log::elevel::all);
  client_.init_asio();
  // Without this, run() would return once no work is pending and the thread would end.
  client_.start_perpetual();
  client_.set_open_handler([this](websocketpp::connection_hdl hdl) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      hdl_ = hdl;
      connected_ = true;
    }
    // Reported after the lock is released, because a callback that calls Send takes the same
    // non-recursive mutex.
    Report("connected", 1);
  });
  client_.set_message_handler([this](websocketpp::connection_hdl, Client::message_ptr msg) {
    if (msg->get_opcode() == websocketpp::frame::opcode::text) Report(msg->get_payload(), 1);
  });
  auto lost = [this](websocketpp::connection_hdl) {
    bool was = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      was = connected_;
      connected_ = false;
      hdl_.reset();
    }
    // Failed attempts also land here, so only a link that was up reports its loss: one drop
    // followed by three failed retries gives a single 0.
    if (was) Report("closed", 0);
    ScheduleReconnect();
  };
  client_.set_close_handler(lost);
  client_.set_fail_handler(lost);
}

COndrevyLink::~COndrevyLink() { Stop(); }

bool COndrevyLink::Start() {
  websocketpp::lib::error_code ec;
  // This connection only tests whether the URL parses; Connect makes a new one for each attempt.
  Client::connection_ptr probe = client_.get_connection(url_, ec);
  if (ec || probe == nullptr) return false;
  thread_ = std::thread([this] { client_.run(); });
  client_.get_io_service().post([this] { Connect(); });
  return true;
}

void COndrevyLink::Connect() {
  if (stopping_) return;
  websocketpp::lib::error_code ec;
  Client::connection_ptr con = client_.get_connection(url_, ec);
  if (ec) {
    ScheduleReconnect();
    return;
  }
  client_.connect(con);
}

void COndrevyLink::ScheduleReconnect() {
  if (stopping_) return;
  client_.set_timer(kReconnectPauseMs, [this](const websocketpp::lib::error_code& ec) {
    // A cancelled timer arrives with an error set and must not reconnect.
    if (!ec) Connect();
  });
}

void COndrevyLink::Report(const std::string& text, int state) {
  if (!stopping_ && callback_ != nullptr) callback_(text.c_str(), state);
}

int COndrevyLink::Send(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!connected_) return -1;
  websocketpp::lib::error_code ec;
  client_.send(hdl_, text, websocketpp::frame::opcode::text, ec);
  return ec ? -1 : 0;
}

void COndrevyLink::Stop() {
  // The exchange lets only the first call shut down; later ones return at once.
  if (stopping_.exchange(true)) return;
  client_.stop_perpetual();
  client_.get_io_service().post([this] {
    websocketpp::connection_hdl hdl;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      hdl = hdl_;
      connected_ = false;
    }
    websocketpp::lib::error_code ec;
    if (!hdl.expired()) client_.close(hdl, websocketpp::close::status::going_away, "", ec);
    client_.get_io_service().stop();
  });
  if (thread_.joinable()) thread_.join();
}
