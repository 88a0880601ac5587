// Wall list records handed across the plug-in's interface. Caller and
// plug-in share one process, so links are native pointers; the fields before
// them keep their fixed offsets.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 4)
// A wall as the client lists it: the first 580 bytes of its list node.
struct tagUITvwallList {
  char indexCode[256];
  char name[256];
  char serverAddress[64];
  int32_t serverPort;
};

namespace global {
// A wall of the wall server client's own list.
struct tagTvwall {
  int32_t index;
  char indexCode[64];
  char name[128];
  int32_t reserved;
  char serverAddress[64];
  int32_t serverPort;
  tagTvwall* next;
};
}  // namespace global
#pragma pack(pop)

static_assert(sizeof(tagUITvwallList) == 580);
static_assert(offsetof(global::tagTvwall, indexCode) == 4);
static_assert(offsetof(global::tagTvwall, name) == 68);
static_assert(offsetof(global::tagTvwall, reserved) == 196);
static_assert(offsetof(global::tagTvwall, serverAddress) == 200);
static_assert(offsetof(global::tagTvwall, serverPort) == 264);
static_assert(offsetof(global::tagTvwall, next) == 268);
