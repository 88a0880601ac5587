// Payloads of the playback start (command 1, 1832 bytes) and of the record
// download (command 7, 2356 bytes), which share the camera block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/PlayStreamExt.h"
#include "winapi/wintypes.h"

#pragma pack(push, 1)

// Lays out fixed-size records whose texts and window handles sit inline, so each record can travel
// as one block of bytes. Both envelopes end with the camera block, so code that fills or reads
// that block works the same for either command and only its starting offset differs: 12 in the
// start record, 536 in the download record. Reset a record before filling it, because Init and
// Clear overwrite every field, the nested ones included. The compile-time checks at the end pin
// the layout, so a moved or resized field stops the build.
struct PLAYBACK_CAMERA_INFO {
  // Being signed, the value turns negative for times past 2147483647, in January 2038.
  int32_t beginTime = 0;  // seconds since 1970, low 32 bits
  int32_t endTime = 0;
  // Like the other 32-byte texts here, it has room for 31 bytes and the terminating zero.
  char recordLocation[32] = {};
  int32_t value40 = 23;
  int32_t value44 = 0;
  // Window handles have 32 significant bits even in 64-bit Windows programs, so this width loses
  // nothing and keeps the record the same size in both.
  uint32_t renderWnd = 0;  // the cell's video window, which the worker draws into
  char decoderTag[32] = {};
  char text84[32] = {};
  char indexCode[32] = {};
  char serviceAddress[32] = {};
  char domainCode[32] = {};
  int32_t servicePort = 0;
  int32_t httpsFlag = 0;
  int32_t requestType = 0;  // download and analysis: 1, 2 or 3
  int32_t value224 = 0;
  int32_t value228 = 0;
  int32_t value232 = 4;
  char requestText[1024] = {};  // download and analysis: request text or camera name
  char entryExtra[512] = {};    // the camera record's one-shot extra text
  PLAY_STREAM_EXT streamExt;

  // Assigns a fresh default record rather than zeroing the bytes, because value40 must return to
  // 23 and value232 to 4.
  void Clear() { *this = PLAYBACK_CAMERA_INFO(); }
};

struct PLAYBACK_START_INFO {
  int32_t windowKey = 0;     // 100 + cell
  int32_t platformKind = 0;  // 1 gateway kinds and "wembar", 0 "vms"
  uint32_t resultWnd = 0;    // the playback page or the compact player's window
  PLAYBACK_CAMERA_INFO camera;

  // Also restores the camera block's non-zero defaults, so no separate camera.Clear() is needed.
  void Init() { *this = PLAYBACK_START_INFO(); }
};

struct RECORD_DOWNLOAD_INFO {
  // 536870912 fits the signed field; 0x80000000 or more would not.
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

  // Zeroing the bytes instead would leave both row ids at 0, which does not mean "none", and the
  // size limit at 0.
  void Init() { *this = RECORD_DOWNLOAD_INFO(); }
};

#pragma pack(pop)

static_assert(sizeof(PLAYBACK_CAMERA_INFO) == 1820);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, endTime) == 4);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, recordLocation) == 8);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, value40) == 40);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, value44) == 44);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, renderWnd) == 48);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, decoderTag) == 52);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, text84) == 84);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, indexCode) == 116);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, serviceAddress) == 148);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, domainCode) == 180);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, servicePort) == 212);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, httpsFlag) == 216);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, requestType) == 220);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, value224) == 224);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, value228) == 228);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, value232) == 232);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, requestText) == 236);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, entryExtra) == 1260);
// The extension takes the last 48 bytes, 1772 to 1820; if its own header changes that size, all
// three size checks fail.
static_assert(offsetof(PLAYBACK_CAMERA_INFO, streamExt) == 1772);

static_assert(sizeof(PLAYBACK_START_INFO) == 0x728);
static_assert(offsetof(PLAYBACK_START_INFO, platformKind) == 4);
static_assert(offsetof(PLAYBACK_START_INFO, resultWnd) == 8);
static_assert(offsetof(PLAYBACK_START_INFO, camera) == 12);
// Nested offsets are the block's start plus the field's own offset, here 12 + 48.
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

// 536 bytes before the camera block plus its 1820 make 2356.
static_assert(sizeof(RECORD_DOWNLOAD_INFO) == 0x934);
static_assert(offsetof(RECORD_DOWNLOAD_INFO, folder) == 4);
static_assert(offsetof(RECORD_DOWNLOAD_INFO, fileName) == 260);
static_assert(offsetof(RECORD_DOWNLOAD_INFO, reserved) == 388);
static_assert(offsetof(RECORD_DOWNLOAD_INFO, rowId) == 516);
static_assert(offsetof(RECORD_DOWNLOAD_INFO, partnerRowId) == 520);
static_assert(offsetof(RECORD_DOWNLOAD_INFO, resultWnd) == 524);
static_assert(offsetof(RECORD_DOWNLOAD_INFO, value528) == 528);
static_assert(offsetof(RECORD_DOWNLOAD_INFO, platformKind) == 532);
static_assert(offsetof(RECORD_DOWNLOAD_INFO, camera) == 536);
