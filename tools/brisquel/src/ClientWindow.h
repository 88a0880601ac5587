// The client's main window, found by its title, and whether the message
// being handled comes from the process that owns it.
#pragma once

#include "winapi/windows.h"

HWND FindClientWindow();
// True when the sender of the message in hand owns the client's window and
// runs as this user.
bool SenderIsClient();
