// The media server as a program: serves until it is interrupted.
//   media_server [--port N] [--size WxH] [--fps N] [--file stream.ts] [--recordings 1]
// Prints "port <n>" once it listens.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "testbed_media/MediaServer.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

}  // namespace

int main(int argc, char** argv) {
  testbed::MediaServer::Options options;
  int port = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    const char* value = argv[i + 1];
    if (key == "--port") {
      port = std::atoi(value);
    } else if (key == "--size") {
      if (std::sscanf(value, "%dx%d", &options.width, &options.height) != 2) return 2;
    } else if (key == "--fps") {
      options.framesPerSecond = std::atoi(value);
    } else if (key == "--file") {
      options.file = value;
    } else if (key == "--recordings") {
      options.recordings = std::atoi(value) != 0;
    } else {
      std::fprintf(stderr, "unknown option %s\n", key.c_str());
      return 2;
    }
  }
  testbed::MediaServer server(options);
  if (port < 0 || port > 65535 || !server.Start(static_cast<uint16_t>(port))) {
    std::fprintf(stderr, "media_server: cannot listen on port %d\n", port);
    return 1;
  }
  // The signals stay blocked except inside the wait, so none is lost between
  // the check and the wait.
  sigset_t stops, previous;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  sigprocmask(SIG_BLOCK, &stops, &previous);
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::printf("port %u\n", server.Port());
  std::fflush(stdout);
  while (g_stop == 0) sigsuspend(&previous);
  return 0;
}
