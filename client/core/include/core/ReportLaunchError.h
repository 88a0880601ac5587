// Launch errors shown as notices of the main dialog's toast. The parsers run
// inside the dialog's dispatch, on its thread, so a notice is a direct call
// to the handler the dialog set: no message carries a pointer to the text.
#pragma once

#include <functional>
#include <string>

using LaunchErrorHandler = std::function<void(const std::string& notice)>;

// The main dialog sets its handler when it is created and clears it (an
// empty handler) when it goes; launch errors are dropped while there is none.
void SetLaunchErrorHandler(LaunchErrorHandler handler);

// Hands "\n\n错误:" + text (GBK) to the handler.
void ReportLaunchError(const std::string& text);
