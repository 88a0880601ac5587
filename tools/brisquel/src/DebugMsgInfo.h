// The 3080-byte record that the client and the worker plug-ins send to the
// debug tool by WM_COPYDATA; texts are NUL-terminated GBK.
#pragma once

#include <cstdint>

#include "winapi/windows.h"

constexpr UINT WM_TOOL_CAPTURE = 11022;
constexpr UINT WM_TOOL_DEBUG = 11023;

struct DEBUG_MSG_INFO {
  int32_t level;  // 0 information, 1 warning, 2 error
  int32_t code;   // 1: the client has connected; others: the senders' event codes
  char text[1024];
  char detail[1024];
  char extra[1024];
};
static_assert(sizeof(DEBUG_MSG_INFO) == 3080);
