// An operation-log record about a camera ("监控点"), with the session's
// log-service address and user.
#pragma once

#include <string>

#include "core/TaskBeginInfo.h"

void PostCameraOperationLog(const TASK_BEGIN_INFO& camera, const char* utf8Act, const std::string& utf8Content,
                            const char* privilegeCode);
// A record whose object kind, action, description and object values come
// as the worker gave them (GBK).
void PostCameraOperationLog(const TASK_BEGIN_INFO& camera, const std::string& gbkObjectKind,
                            const std::string& gbkAct, const std::string& gbkContent, const std::string& gbkValues,
                            const char* privilegeCode);
