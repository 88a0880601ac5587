// The CLIPBOARD selection of the X11 display named by DISPLAY, for text.
// A connection of its own (not the windows'), opened on first use; while
// this process owns the selection a thread of it answers other programs'
// requests (UTF8_STRING, STRING, TEXT, TARGETS).
#pragma once

#include <optional>
#include <string>

namespace winapi {

// Takes the selection with `utf8` as its text; false without a display.
bool OwnX11Clipboard(const std::string& utf8);
// The selection's text as UTF-8: ours when we own it, else asked of its
// owner (bounded); nothing without a display or an owner with text.
std::optional<std::string> ReadX11Clipboard();

}  // namespace winapi
