// The per-user folder for what the program writes for itself (crash dumps,
// the resume file): "$XDG_STATE_HOME/Kavrel/", by default
// "~/.local/state/Kavrel/". An installed program's folder is shared and
// read-only, so nothing is written beside the program.
#pragma once

#include <string>

// Made when missing, mode 0700 (tightened when it is wider); "/"-separated,
// ending in "/". Empty when no folder can be made.
std::string GetUserDataFolder();
