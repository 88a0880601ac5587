// The live relay URL of the stream media servers.
#pragma once

#include <string>

#include "VmsPlayRealParam.h"

// The stream media servers from the last to the first, then the stream
// access server (or the access gateway), the camera, the stream kind, the
// transport and the query.
std::string BuildRelayUrl(const VmsPlayRealParam& param);
