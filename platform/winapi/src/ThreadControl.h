// Internal side of AbandonThread: the blocking calls of the layer ask
// whether their thread was given up and then park it for good.
#pragma once

#include "winapi/wintypes.h"

namespace winapi {

bool IsThreadAbandoned(DWORD threadId);
[[noreturn]] void ParkThread();

}  // namespace winapi
