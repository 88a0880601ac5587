// The stream service of a live start, from the camera's application server.
#pragma once

#include <cstdint>
#include <string>

#include "core/PlayCmdBuilder.h"
#include "kelvarn/kelvarn.h"

// 1 with the service and the platform kind (1 "wembar", 0 "vms"); 0 for any
// other application type. A "vms" server whose "https" extension is -1 or
// absent (empty) is reached on its HTTP port with the https flag 0, so an
// absent extension never gives port 0 with the https flag.
int StreamServiceOf(const app_server_s& server, STREAM_SERVICE_INFO& service, int32_t& platformKind);

struct TASK_BEGIN_INFO;

// The camera's stream service: looked up by its index code and, when the
// platform knows none, by its application code. 0 with the log line written
// (naming `where`) and `status` given the cell's text (GBK) when neither
// lookup finds a server or its type is unknown.
int FindStreamService(const TASK_BEGIN_INFO& camera, const char* where, STREAM_SERVICE_INFO& service,
                      int32_t& platformKind, std::string& status);
