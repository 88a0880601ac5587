// The resume file "replaydata.dat": what the playback page was playing when
// the program last ended, read back at the next start to offer resuming it.
// The file keeps its fixed byte layout (checked below). The secrets the
// layout has room for (storage password and token, each camera's ticket,
// login name and password) are always written as zeros: the file lives in
// the user's own folder but is not protected otherwise, and a resumed camera
// takes its credentials from the session that asked for the resume.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/LaunchPlatformData.h"
#include "core/TaskBeginInfo.h"

// The session values of the time the file was written.
struct REPLAY_SESSION_BLOCK {
  char storageAddress[32] = {};
  int32_t storagePort = 0;
  char storageUser[128] = {};
  char storagePassword[128] = {};  // written as zeros
  char wsAddress[32] = {};
  int32_t wsPort = 0;
  char platformUser[256] = {};
  char platformData[512] = {};
  char archiveCode[128] = {};
  char storageToken[256] = {};  // written as zeros
};

// One playback cell.
struct REPLAY_CELL_ENTRY {
  int32_t cell = -1;  // -1: empty entry
  int32_t begin = 0;  // the played range, seconds since 1970
  int32_t end = 0;
  int32_t playbackCellMode = 0;
  TASK_BEGIN_INFO camera;
};

constexpr int kReplayCellCount = 25;

struct REPLAY_FILE_INFO {
  int32_t windowCount = -1;  // the playback layout's windows; -1 nothing to resume
  int32_t writeTime = 0;     // seconds since 1970, low 32 bits
  REPLAY_SESSION_BLOCK session;
  REPLAY_CELL_ENTRY entries[kReplayCellCount];
};

static_assert(sizeof(REPLAY_SESSION_BLOCK) == 1480);
static_assert(offsetof(REPLAY_SESSION_BLOCK, storagePort) == 32);
static_assert(offsetof(REPLAY_SESSION_BLOCK, storageUser) == 36);
static_assert(offsetof(REPLAY_SESSION_BLOCK, storagePassword) == 164);
static_assert(offsetof(REPLAY_SESSION_BLOCK, wsAddress) == 292);
static_assert(offsetof(REPLAY_SESSION_BLOCK, wsPort) == 324);
static_assert(offsetof(REPLAY_SESSION_BLOCK, platformUser) == 328);
static_assert(offsetof(REPLAY_SESSION_BLOCK, platformData) == 584);
static_assert(offsetof(REPLAY_SESSION_BLOCK, archiveCode) == 1096);
static_assert(offsetof(REPLAY_SESSION_BLOCK, storageToken) == 1224);
static_assert(sizeof(REPLAY_CELL_ENTRY) == 1892);
static_assert(offsetof(REPLAY_CELL_ENTRY, begin) == 4);
static_assert(offsetof(REPLAY_CELL_ENTRY, end) == 8);
static_assert(offsetof(REPLAY_CELL_ENTRY, playbackCellMode) == 12);
static_assert(offsetof(REPLAY_CELL_ENTRY, camera) == 16);
static_assert(offsetof(TASK_BEGIN_INFO, ticket) == 852);
static_assert(offsetof(TASK_BEGIN_INFO, loginName) == 980);
static_assert(offsetof(TASK_BEGIN_INFO, loginPassword) == 1108);
static_assert(sizeof(REPLAY_FILE_INFO) == 48788);
static_assert(offsetof(REPLAY_FILE_INFO, writeTime) == 4);
static_assert(offsetof(REPLAY_FILE_INFO, session) == 8);
static_assert(offsetof(REPLAY_FILE_INFO, entries) == 1488);

constexpr const char* kReplayFileName = "replaydata.dat";

// Copies the session values the file keeps, without the secrets.
void FillReplaySession(REPLAY_SESSION_BLOCK& out, const LAUNCH_PLATFORM_DATA& in);
// Reads the file into `out` and deletes it. A short file fills the
// beginning of the record only; a missing file leaves `out` as it was.
// 1 when the file was there.
int ReadReplayFile(const std::string& path, REPLAY_FILE_INFO& out);
// Writes the record whole (owner-only file), its secrets as zeros; nothing
// is written for a window count of 0. 1 when written.
int WriteReplayFile(const std::string& path, const REPLAY_FILE_INFO& in);
