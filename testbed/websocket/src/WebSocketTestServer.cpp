/*
 * Runs a websocketpp server on a background thread and collects what clients send. Start builds a
 * fresh Impl, sets the handlers, listens and starts the thread; the handlers then fill Impl under
 * its mutex and wake the waiting calls. Broadcast and Stop post their work to the loop so that
 * connections are handled on its thread. The wait calls, Broadcast and Refused need a successful
 * Start before them, because Impl exists only from there until Stop.
 */
#include "testbed/WebSocketTestServer.h"

#include <chrono>
#include <set>
#include <thread>

#include <websocketpp/config/asio_no_tls.hpp>
#include <websocketpp/server.hpp>

using Server = websocketpp::server<websocketpp::config::asio>;

struct WebSocketTestServer::Impl {
  Server server;
  std::thread thread;
  mutable std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> texts;
  // A connection_hdl is a weak pointer and has no order of its own; owner_less orders it by its
  // control block, which works even after the connection has expired.
  std::set<websocketpp::connection_hdl, std::owner_less<websocketpp::connection_hdl>> open;
  int connections = 0;
  int refused = 0;
};

WebSocketTestServer::WebSocketTestServer(std::string path) : path_(std::move(path)) {}

WebSocketTestServer::~WebSocketTestServer() { Stop(); }

bool WebSocketTestServer::Start(unsigned short port) {
  // Starting again ends the running server first, so texts and counts begin anew.
  Stop();
  impl_ = std::make_unique<Impl>();
  // The handlers keep this plain pointer; it stays valid because Stop joins the thread before it
  // frees Impl.
  Impl* impl = impl_.get();
  Server& s = impl->server;
  s.clear_access_channels(websocketpp::log::alevel::all);
  s.clear_error_channels(websocketpp::log::elevel::all);
  s.init_asio();
  s.set_reuse_addr(true);
  s.set_validate_handler([this, impl](websocketpp::connection_hdl hdl) {
    // The resource includes any query, so "/WebS_Client?x=1" does not match "/WebS_Client". A
    // refused connection never reaches the open handler and wakes no waiter.
    const bool ok = impl->server.get_con_from_hdl(hdl)->get_resource() == path_;
    if (!ok) {
      std::lock_guard<std::mutex> lock(impl->mutex);
      ++impl->refused;
    }
    return ok;
  });
  s.set_open_handler([impl](websocketpp::connection_hdl hdl) {
    std::lock_guard<std::mutex> lock(impl->mutex);
    impl->open.insert(hdl);
    ++impl->connections;
    impl->changed.notify_all();
  });
  s.set_close_handler([impl](websocketpp::connection_hdl hdl) {
    std::lock_guard<std::mutex> lock(impl->mutex);
    // Only the open set shrinks; connections stays the total ever accepted.
    impl->open.erase(hdl);
  });
  s.set_message_handler([impl](websocketpp::connection_hdl, Server::message_ptr msg) {
    std::lock_guard<std::mutex> lock(impl->mutex);
    impl->texts.push_back(msg->get_payload());
    impl->changed.notify_all();
  });
  websocketpp::lib::error_code ec;
  s.listen(websocketpp::lib::asio::ip::tcp::endpoint(websocketpp::lib::asio::ip::address_v4::loopback(), port), ec);
  if (ec) {
    impl_.reset();
    return false;
  }
  websocketpp::lib::asio::error_code asioEc;
  // With port 0 the system picks the port while listening, so the real number is read back from
  // the socket.
  port_ = s.get_local_endpoint(asioEc).port();
  // Accepting must be pending before run() starts, as the loop returns when it has no work.
  s.start_accept(ec);
  impl->thread = std::thread([impl] { impl->server.run(); });
  return true;
}

void WebSocketTestServer::Stop() {
  // Makes a repeated Stop harmless, such as the destructor's after an explicit one.
  if (impl_ == nullptr) return;
  Impl* impl = impl_.get();
  impl->server.get_io_service().post([impl] {
    websocketpp::lib::error_code ec;
    impl->server.stop_listening(ec);
    std::lock_guard<std::mutex> lock(impl->mutex);
    for (const auto& hdl : impl->open) impl->server.close(hdl, websocketpp::close::status::going_away, "", ec);
  });
  // The closes go out before the loop ends.
  impl->server.get_io_service().post([impl] { impl->server.stop(); });
  if (impl->thread.joinable()) impl->thread.join();
  impl_.reset();
}

std::vector<std::string> WebSocketTestServer::WaitTexts(size_t count, int limitMs) {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  impl_->changed.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return impl_->texts.size() >= count; });
  // After a timeout this holds fewer than count texts, so callers must check the size.
  return impl_->texts;
}

bool WebSocketTestServer::WaitConnections(int count, int limitMs) {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  return impl_->changed.wait_for(lock, std::chrono::milliseconds(limitMs),
                                 [&] { return impl_->connections >= count; });
}

void WebSocketTestServer::Broadcast(const std::string& text) {
  Impl* impl = impl_.get();
  // The text is copied because the call returns before the loop sends it; the receivers are the
  // connections open at that later moment.
  impl->server.get_io_service().post([impl, text] {
    std::lock_guard<std::mutex> lock(impl->mutex);
    websocketpp::lib::error_code ec;
    // Errors go into ec instead of being thrown, so a failed send does not keep the text from the
    // other connections.
    for (const auto& hdl : impl->open) impl->server.send(hdl, text, websocketpp::frame::opcode::text, ec);
  });
}

int WebSocketTestServer::Refused() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->refused;
}
