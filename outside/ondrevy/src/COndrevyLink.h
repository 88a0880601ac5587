// The link behind the flat interface: a websocketpp client whose event loop
// runs on its own thread and reconnects after a pause whenever the link is
// lost or cannot be opened.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_no_tls_client.hpp>

#include "ondrevy/Ondrevy.h"

class COndrevyLink {
 public:
  COndrevyLink(std::string url, ONDREVY_CALLBACK callback);
  ~COndrevyLink();
  COndrevyLink(const COndrevyLink&) = delete;
  COndrevyLink& operator=(const COndrevyLink&) = delete;

  bool Start();
  int Send(const std::string& text);
  void Stop();

 private:
  using Client = websocketpp::client<websocketpp::config::asio_client>;

  void Connect();
  void ScheduleReconnect();
  void Report(const std::string& text, int state);

  const std::string url_;
  const ONDREVY_CALLBACK callback_;
  Client client_;
  std::thread thread_;
  std::mutex mutex_;  // guards hdl_ and connected_ against Send from other threads
  websocketpp::connection_hdl hdl_;
  bool connected_ = false;
  std::atomic<bool> stopping_{false};
};
