// The stream service of a live start, from the camera's application server.
#pragma once

#include <cstdint>

#include "core/PlayCmdBuilder.h"
#include "kelvarn/kelvarn.h"

// 1 with the service and the platform kind (1 "wembar", 0 "vms"); 0 for any
// other application type. A "vms" server whose "https" extension is -1 or
// absent (empty) is reached on its HTTP port with the https flag 0, so an
// absent extension never gives port 0 with the https flag.
int StreamServiceOf(const app_server_s& server, STREAM_SERVICE_INFO& service, int32_t& platformKind);
