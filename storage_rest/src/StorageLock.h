// The library's one lock: serialises the upload's login and the
// preparation of its form (file checks and the file name's conversion).
#pragma once

#include <mutex>

std::mutex& StorageLock();
