// The record a plug-in sends to the debug tool's window by WM_COPYDATA
// (wParam 1, dwData 0): texts in code page 936.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct DEBUG_MSG_INFO {
  int32_t level = 0;  // 0 information, 2 error
  int32_t code = 0;   // 0 for information, else an error number the tool turns into text
  char text[1024] = {};
  char detail[1024] = {};
  char extra[1024] = {};
};

#pragma pack(pop)

static_assert(sizeof(DEBUG_MSG_INFO) == 3080);
static_assert(offsetof(DEBUG_MSG_INFO, text) == 8);
static_assert(offsetof(DEBUG_MSG_INFO, detail) == 1032);
static_assert(offsetof(DEBUG_MSG_INFO, extra) == 2056);
