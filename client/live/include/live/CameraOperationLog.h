// An operation-log record about a camera ("监控点"), with the session's
// log-service address and user.
#pragma once

#include <string>

#include "core/TaskBeginInfo.h"

void PostCameraOperationLog(const TASK_BEGIN_INFO& camera, const char* utf8Act, const std::string& utf8Content,
                            const char* privilegeCode);
