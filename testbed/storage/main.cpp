// storage_testbed: the stand-in storage server as a process of its own.
//
//   storage_testbed --root DIR [--port N] [--user U] [--password P]
//                   [--token T] [--node HOST:PORT] [--login-ret R]
//                   [--operation-ret R] [--error-status N] [--redirect-once 1]
//                   [--answer-delay-ms N] [--chunk-delay-ms N]
//                   [--drop-upload-after BYTES] [--drop-download-after BYTES]
//
// Prints "port N" on standard output once it listens on 127.0.0.1, then
// serves until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "StorageServer.h"

namespace {

bool Parse(int argc, char** argv, StorageServerOptions& options, StorageSwitches& switches) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string key = argv[i];
    std::string value = argv[i + 1];
    if (key == "--root") options.root = value;
    else if (key == "--port") options.port = std::stoi(value);
    else if (key == "--user") options.user = value;
    else if (key == "--password") options.password = value;
    else if (key == "--token") options.token = value;
    else if (key == "--node") options.node = value;
    else if (key == "--login-ret") switches.loginRet = value;
    else if (key == "--operation-ret") switches.operationRet = value;
    else if (key == "--error-status") switches.errorStatus = std::stoi(value);
    else if (key == "--redirect-once") switches.redirectOnce = value == "1";
    else if (key == "--answer-delay-ms") switches.answerDelayMs = std::stoi(value);
    else if (key == "--chunk-delay-ms") switches.chunkDelayMs = std::stoi(value);
    else if (key == "--drop-upload-after") switches.dropUploadAfter = std::stoll(value);
    else if (key == "--drop-download-after") switches.dropDownloadAfter = std::stoll(value);
    else return false;
  }
  return argc % 2 == 1 && !options.root.empty();
}

}  // namespace

int main(int argc, char** argv) {
  StorageServerOptions options;
  StorageSwitches switches;
  try {
    if (!Parse(argc, argv, options, switches)) {
      std::fprintf(stderr, "usage: %s --root DIR [--port N] [--option value ...]\n", argv[0]);
      return 2;
    }
  } catch (const std::exception&) {
    std::fprintf(stderr, "%s: bad number in the arguments\n", argv[0]);
    return 2;
  }
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // before the server's threads start

  StorageServer server(options);
  server.SetSwitches(switches);
  if (!server.Start()) {
    std::fprintf(stderr, "%s: cannot listen on 127.0.0.1:%d\n", argv[0], options.port);
    return 1;
  }
  std::printf("port %d\n", server.port());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stopSignals, &signal);
  server.Stop();
  return 0;
}
