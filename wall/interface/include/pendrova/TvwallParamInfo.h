// One window of one video wall on one wall server, as the wall plug-in
// fills it in its send-to-wall dialog and takes it back to stop a picture.
#pragma once

#include <cstddef>
#include <cstdint>

struct TVWALL_PARAM_INFO {
  char serverAddress[64];
  int32_t port;
  int32_t wallId;
  int32_t wallWindowId;

  TVWALL_PARAM_INFO() : serverAddress{}, port(0), wallId(0), wallWindowId(0) {}
};

static_assert(sizeof(TVWALL_PARAM_INFO) == 76);
static_assert(offsetof(TVWALL_PARAM_INFO, port) == 64);
static_assert(offsetof(TVWALL_PARAM_INFO, wallId) == 68);
static_assert(offsetof(TVWALL_PARAM_INFO, wallWindowId) == 72);
