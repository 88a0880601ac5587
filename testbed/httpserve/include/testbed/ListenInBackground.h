// Starting the accept loop of an httplib server on its own thread.
#pragma once

#include <httplib.h>

#include <chrono>
#include <thread>

namespace testbed {

// Runs the accept loop of `server`, already bound to its port, on a new
// thread, and returns that thread once the loop runs: stop() only ends a
// server that already runs it.
inline std::thread ListenInBackground(httplib::Server& server) {
  std::thread thread([&server] { server.listen_after_bind(); });
  for (int i = 0; i < 5000 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return thread;
}

}  // namespace testbed
