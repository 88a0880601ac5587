// The session the window layer makes of an X display name.
#pragma once

#include <string>

namespace winapi {

// "[host]:display[.screen]" without its screen, "unix" being the local host
// under another name: ":0", ":0.1" and "unix:0" are one session.
std::string DisplaySession(std::string display);

}  // namespace winapi
