// Launch errors shown as notices of the main dialog.
#pragma once

#include <functional>
#include <string>

// The main dialog's notice for launch errors, set when it is created and
// cleared (empty) when it goes; launch errors are dropped while none is set.
// It is called inside the process, on the thread that reports (the launch
// parsers run on the main dialog's task thread), so it hands the text to
// its window's thread itself. No window message carries the text: a
// message another process can send must never bring an address.
using LaunchErrorHandler = std::function<void(const std::string& notice)>;
void SetLaunchErrorHandler(LaunchErrorHandler handler);

// Gives "\n\n错误:" + text to the handler and returns once it has.
void ReportLaunchError(const std::string& text);
