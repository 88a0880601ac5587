// One video wall of the list the client hands to the wall plug-in. The
// client allocates, links and frees the nodes; the plug-in copies them
// during Initialize. Both sides are in one process, so the link is a native
// pointer; the fields before it keep their fixed offsets.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 4)
struct tagUITvwallListNode {
  char indexCode[256];
  char name[256];
  char serverAddress[64];
  int32_t serverPort;
  tagUITvwallListNode* next;
};
#pragma pack(pop)

static_assert(offsetof(tagUITvwallListNode, name) == 256);
static_assert(offsetof(tagUITvwallListNode, serverAddress) == 512);
static_assert(offsetof(tagUITvwallListNode, serverPort) == 576);
static_assert(offsetof(tagUITvwallListNode, next) == 580);
static_assert(sizeof(tagUITvwallListNode) == 580 + sizeof(void*));
