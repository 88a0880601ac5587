// The start every road test shares: the X server as the display, the
// client's URL handler installed for the sandbox's copy of the client, the
// local platform running and its WebSocket endpoint named to the client.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "KavrelSandbox.h"
#include "PlatformProcess.h"
// Xlib comes last (its macros).
#include "XServer.h"

inline void StartRoad(XServer& x, KavrelSandbox& box, PlatformProcess& platform) {
  ASSERT_TRUE(x.Start());
  setenv("DISPLAY", x.Name().c_str(), 1);
  // xdg-open on a bare X server: no desktop's own opener.
  unsetenv("XDG_CURRENT_DESKTOP");
  unsetenv("DESKTOP_SESSION");
  box.AddWorker();
  const pid_t install = box.Spawn("/bin/bash", "install",
                                  {KAVREL_SOURCE_DIR "/scripts/install-url-protocol.sh",
                                   (box.ProgramFolder() / "Kavrel").string()});
  ASSERT_EQ(box.WaitExit(install, 60000), 0);
  ASSERT_TRUE(platform.Start());
  // The client joins the platform's WebSocket endpoint, not one on the default port.
  setenv("KAVREL_WEBSOCKET_PORT", platform.Value("websocket_port").c_str(), 1);
  std::filesystem::create_directories(KAVREL_ARTIFACTS);
}

inline void EndRoad() {
  unsetenv("DISPLAY");
  unsetenv("KAVREL_WEBSOCKET_PORT");
}
