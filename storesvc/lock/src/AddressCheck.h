// The address check of the lock and manual-record families.
#pragma once

#include <string>

namespace storesvc {

// The address becomes the host of the endpoint URL: nothing in it may move
// the request elsewhere. True (logged) for a non-empty text that is not a
// host; an empty one is left to the connection attempt.
bool hostRefused(const std::string& ip, const char* fn);

}  // namespace storesvc
