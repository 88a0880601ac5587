// The operation-log record of a play page about one camera: the camera's
// index code, the launch request's web service and user, object type
// "监控点", and the content, action and operation code of the caller.
#pragma once

#include <string>

#include "core/TaskBeginInfo.h"

void PostCameraPlatLog(const TASK_BEGIN_INFO& camera, const char* utf8Act, const std::string& utf8Content,
                       const char* business, int result = 0);
