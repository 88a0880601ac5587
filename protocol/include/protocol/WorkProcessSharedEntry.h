// The worker table shared by every client process of the machine: which
// client (process and main window) runs which worker process, so that a
// worker whose client has vanished is ended by the next client.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr char WORK_PROCESS_SHARED_NAME[] = "g_MainUI_WorkProcess";
constexpr char WORK_PROCESS_SHARED_MUTEX[] = "g_MainUI_WorkProcess_Mutex";
constexpr int WORK_PROCESS_SHARED_COUNT = 64;

#pragma pack(push, 1)
struct WORK_PROCESS_SHARED_ENTRY {
  int32_t clientPid = -1;  // -1 = free
  uint32_t clientWnd = 0;
  int32_t workerPid = -1;  // -1 = none
  int32_t reserved = 0;
};
#pragma pack(pop)

static_assert(sizeof(WORK_PROCESS_SHARED_ENTRY) == 16);
static_assert(offsetof(WORK_PROCESS_SHARED_ENTRY, clientWnd) == 4);
static_assert(offsetof(WORK_PROCESS_SHARED_ENTRY, workerPid) == 8);
static_assert(offsetof(WORK_PROCESS_SHARED_ENTRY, reserved) == 12);
constexpr size_t WORK_PROCESS_SHARED_BYTES = 1024;
static_assert(sizeof(WORK_PROCESS_SHARED_ENTRY) * WORK_PROCESS_SHARED_COUNT == WORK_PROCESS_SHARED_BYTES);
