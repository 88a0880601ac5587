// Payloads of the playback start (command 1, 1832 bytes) and of the record
// download (command 7, 2356 bytes), which share the camera block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/CameraInfo.h"
#include "winapi/wintypes.h"

#pragma pack(push, 1)

// Two packed, fixed-layout records carry one camera block to a worker: the playback start puts 12
// bytes of routing before it, the download 536 bytes of file and row data. Default member values
// make a new record a valid blank one, and Init brings a used record back to that state. The
// offset checks pin each layout, so a field moved or resized stops the build instead of shifting
// what the receiver reads.
struct PLAYBACK_START_INFO {
  int32_t windowKey = 0;     // 100 + cell
  int32_t platformKind = 0;  // 1 gateway kinds and "wembar", 0 "vms"
  uint32_t resultWnd = 0;    // the playback page or the compact player's window
  PLAYBACK_CAMERA_INFO camera;

  // Assigning a fresh record also resets the whole camera block, so nothing of an earlier camera
  // stays in a reused record.
  void Init() { *this = PLAYBACK_START_INFO(); }
};

struct RECORD_DOWNLOAD_INFO {
  int32_t maxFileSize = 0x20000000;
  char folder[256] = {};
  char fileName[128] = {};
  uint8_t reserved[128] = {};
  int32_t rowId = -1;         // the requesting download row, -1 none
  int32_t partnerRowId = -1;  // its partner row, -1 none
  uint32_t resultWnd = 0;
  int32_t value528 = 0;
  int32_t platformKind = 0;
  PLAYBACK_CAMERA_INFO camera;

  // Clearing the bytes would not do here: row id 0 is not "none", so both ids must return to -1
  // and maxFileSize to its default.
  void Init() { *this = RECORD_DOWNLOAD_INFO(); }
};

#pragma pack(pop)

static_assert(sizeof(PLAYBACK_START_INFO) == 0x728);
static_assert(offsetof(PLAYBACK_START_INFO, platformKind) == 4);
static_assert(offsetof(PLAYBACK_START_INFO, resultWnd) == 8);
static_assert(offsetof(PLAYBACK_START_INFO, camera) == 12);
static_assert(offsetof(PLAYBACK_START_INFO, camera.renderWnd) == 60);
static_assert(offsetof(PLAYBACK_START_INFO, camera.decoderTag) == 64);
static_assert(offsetof(PLAYBACK_START_INFO, camera.indexCode) == 128);
static_assert(offsetof(PLAYBACK_START_INFO, camera.serviceAddress) == 160);
static_assert(offsetof(PLAYBACK_START_INFO, camera.domainCode) == 192);
static_assert(offsetof(PLAYBACK_START_INFO, camera.servicePort) == 224);
static_assert(offsetof(PLAYBACK_START_INFO, camera.value232) == 244);
static_assert(offsetof(PLAYBACK_START_INFO, camera.requestText) == 248);
static_assert(offsetof(PLAYBACK_START_INFO, camera.entryExtra) == 1272);
static_assert(offsetof(PLAYBACK_START_INFO, camera.streamExt) == 1784);

static_assert(sizeof(RECORD_DOWNLOAD_INFO) == 0x934);
static_assert(offsetof(RECORD_DOWNLOAD_INFO, folder) == 4);
static_assert(offsetof(RECORD_DOWNLOAD_INFO, fileName) == 260);
static_assert(offsetof(RECORD_DOWNLOAD_INFO, reserved) == 388);
static_assert(offsetof(RECORD_DOWNLOAD_INFO, rowId) == 516);
static_assert(offsetof(RECORD_DOWNLOAD_INFO, partnerRowId) == 520);
static_assert(offsetof(RECORD_DOWNLOAD_INFO, resultWnd) == 524);
static_assert(offsetof(RECORD_DOWNLOAD_INFO, value528) == 528);
static_assert(offsetof(RECORD_DOWNLOAD_INFO, platformKind) == 532);
// 4 + 256 + 128 + 128 bytes, then five 4-byte fields, give 536.
static_assert(offsetof(RECORD_DOWNLOAD_INFO, camera) == 536);
