// The start line of another process, so a caller can tell which of several
// processes of one program image it has before ending it.
#pragma once

#include <string>

#include "winapi/process.h"

// The arguments a process of this user was started with, after its program,
// joined by one blank as GetCommandLineA gives them. FALSE when the handle
// is not a process handle, the line cannot be read, or the process ended
// while it was read (its id may then name another process).
BOOL GetProcessStartLine(HANDLE process, std::string* line);
