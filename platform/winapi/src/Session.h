// The session a process belongs to, as the desktop of the original platform
// keeps one per logged-in user's screen: window lists and object names
// without the "Global\" prefix are the session's own.
//
// Here a session is the X display the process draws on: DISPLAY with its
// screen number (and a "unix" host) left out, so ":0", ":0.1" and "unix:0"
// are one session. Processes without DISPLAY form the "headless" session.
// KAVREL_SESSION, when set, names the session instead (a test that needs a
// session of its own). The session is fixed at the first call below, so a
// process keeps it whatever it does to its environment later; the programs
// it starts inherit the environment, and with it the session.
#pragma once

#include <string>

namespace winapi {

// The folder of this process's session inside one of the user's folders
// ("<userFolder>/session.<session>", the session's name written as object
// names are), made on first use. Empty when it cannot be used safely.
std::string SessionFolder(const std::string& userFolder);

}  // namespace winapi
