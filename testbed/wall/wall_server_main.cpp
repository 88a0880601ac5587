// The wall server stand-in as a program, for tests whose own process must
// not hold the wall messages (a library that carries them is loaded there).
//   wall_server [--fixture one-wall] [--live PATH]...
// --live PATH answers PUT PATH with a window that plays a camera. Prints
// "port <n>" once it listens, then "<METHOD> <path>" for every request it
// receives; ends on SIGINT, SIGTERM or when its input closes.
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "WallFixtures.h"
#include "WallServer.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

bool InputClosed() {
  pollfd in{STDIN_FILENO, POLLIN, 0};
  if (poll(&in, 1, 0) <= 0) return false;
  char byte = 0;
  return read(STDIN_FILENO, &byte, 1) <= 0;
}

}  // namespace

int main(int argc, char** argv) {
  testbed::WallServer server;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    const std::string value = argv[i + 1];
    if (key == "--fixture" && value == "one-wall") {
      server.SetModel(testbed::OneWall());
    } else if (key == "--live") {
      vms::Wnd played;
      played.mutable_camera()->set_index_code("live");
      server.Answer("PUT", value, 200, played.SerializeAsString());
    } else {
      std::fprintf(stderr, "unknown option %s %s\n", key.c_str(), value.c_str());
      return 2;
    }
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::printf("port %d\n", server.Port());
  std::fflush(stdout);
  size_t printed = 0;
  while (g_stop == 0 && !InputClosed()) {
    if (!server.WaitForRecords(printed + 1, 100)) continue;
    const auto records = server.Records();
    for (; printed < records.size(); ++printed) {
      std::printf("%s %s\n", records[printed].method.c_str(), records[printed].path.c_str());
    }
    std::fflush(stdout);
  }
  return 0;
}
