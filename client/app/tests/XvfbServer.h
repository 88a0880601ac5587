// An X server (Xvfb) on a display number it picks itself, for the tests that
// need a display; stopped at destruction.
#pragma once

#include <sys/types.h>

#include <string>

class XvfbServer {
 public:
  XvfbServer() = default;
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // ":<n>", or "" when the server did not come up.
  std::string Start();

 private:
  pid_t pid_ = -1;
};
