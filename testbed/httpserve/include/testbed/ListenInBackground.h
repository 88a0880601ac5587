// Starting the accept loop of an httplib server on its own thread.
#pragma once

#include <httplib.h>

#include <chrono>
#include <thread>

namespace testbed {

// httplib's default socket options add SO_REUSEPORT, which lets a second
// server bind a port that one already listens on: a server on a port a
// person chose must find out that the port is taken.
inline void ListenAlone(httplib::Server& server) {
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
  });
}

// Binds `server` to `port` of 127.0.0.1, or to a free port when it is 0
// (a port chosen is taken alone); the port bound, 0 or less when it could
// not be had.
inline int BindLoopback(httplib::Server& server, int port) {
  if (port == 0) return server.bind_to_any_port("127.0.0.1");
  ListenAlone(server);
  return server.bind_to_port("127.0.0.1", port) ? port : -1;
}

// Runs the accept loop of `server`, already bound to its port, on a new
// thread, and returns that thread once the loop runs: stop() only ends a
// server that already runs it.
inline std::thread ListenInBackground(httplib::Server& server) {
  std::thread thread([&server] { server.listen_after_bind(); });
  for (int i = 0; i < 5000 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return thread;
}

}  // namespace testbed
