// The record the client and the worker plug-ins send to the debug tool's
// window (WM_COPYDATA, dwData 0).
#pragma once

#include <cstddef>
#include <cstdint>

struct DEBUG_MSG_INFO {
  int32_t level = 0;
  int32_t code = 0;
  char text[1024] = {};
  char detail[1024] = {};
  char extra[1024] = {};
};
static_assert(sizeof(DEBUG_MSG_INFO) == 3080);
static_assert(offsetof(DEBUG_MSG_INFO, code) == 4);
static_assert(offsetof(DEBUG_MSG_INFO, text) == 8);
static_assert(offsetof(DEBUG_MSG_INFO, detail) == 1032);
static_assert(offsetof(DEBUG_MSG_INFO, extra) == 2056);

// The debug tool's window caption, by which its messages are recognised.
constexpr char DEBUG_TOOL_CAPTION[] = "Brisquel";
