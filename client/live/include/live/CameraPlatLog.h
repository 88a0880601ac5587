// The operation-log record of a play page about one camera: the camera's
// index code, the launch request's web service and user, object type
// "监控点", and the content, action and operation code of the caller.
#pragma once

#include <string>

#include "core/TaskBeginInfo.h"

void PostCameraPlatLog(const TASK_BEGIN_INFO& camera, const char* utf8Act, const std::string& utf8Content,
                       const char* business, int result = 0);
// A record whose object kind, action, description and object values come
// as the worker gave them (GBK).
void PostCameraPlatLog(const TASK_BEGIN_INFO& camera, const std::string& gbkObjectKind, const std::string& gbkAct,
                       const std::string& gbkContent, const std::string& gbkValues, const char* business);
