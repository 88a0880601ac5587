// One worker process of the client's worker table, read from
// "WorkProcessInfo.xml" and kept up to date from its heartbeats.
#pragma once

#include <string>

#include "winapi/wintypes.h"

enum WORK_PROCESS_STATE { WORK_PROCESS_STOPPED = 0, WORK_PROCESS_STARTING = 1, WORK_PROCESS_RUNNING = 2 };

struct WORK_PROCESS_INFO {
  int nProcessKey = 0;  // 1 is the play worker
  std::string strStartCheckName;
  std::string strPath;  // the resolved program path
  int nAutoStart = 0;
  int nState = WORK_PROCESS_STOPPED;
  std::string strCmdLine;
  DWORD dwLastHeartBeat = 0;  // GetTickCount of the last heartbeat
  DWORD dwStartTick = 0;
  int nProcessId = -1;  // -1 until the first heartbeat
};
