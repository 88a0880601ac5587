// Command numbers of the client's requests to a worker process. Each goes
// out as one WM_COPYDATA whose dwData is the number and whose block is the
// payload record named beside it (0 bytes where none is named).
#pragma once

#include <cstdint>

enum WORK_CMD : int32_t {
  WORK_CMD_QUIT = 0,                 // none: the worker ends
  PLAY_CMD_PLAYBACK_START = 1,       // PLAYBACK_START_INFO
  PLAY_CMD_PLAYBACK_STREAM = 2,      // PLAY_WND_HANDLE_PARAM
  PLAY_CMD_PLAYBACK_SEEK = 3,        // PLAYBACK_SEEK_PARAM
  PLAY_CMD_PLAYBACK_STOP = 4,        // PLAY_WND_HANDLE_PARAM
  PLAY_CMD_PLAYBACK_PAUSE = 5,       // PLAY_WND_FLAG_PARAM
  PLAY_CMD_PLAYBACK_SPEED = 6,       // PLAYBACK_SPEED_PARAM
  PLAY_CMD_DOWNLOAD = 7,             // RECORD_DOWNLOAD_INFO
  PLAY_CMD_DOWNLOAD_CTRL = 8,        // int: the download's row id
  PLAY_CMD_SYNC_GROUP = 9,           // SYNC_PLAY_GROUP
  PLAY_CMD_LOCAL_FILE = 10,          // LOCAL_FILE_PLAY_INFO
  PLAY_CMD_REALPLAY_START = 12,      // REALPLAY_START_INFO
  PLAY_CMD_REALPLAY_STOP = 13,       // REALPLAY_STOP_PARAM
  PLAY_CMD_INSTANT_PLAYBACK = 14,    // INSTANT_PLAYBACK_PARAM
  PLAY_CMD_INSTANT_SAVE = 15,        // INSTANT_SAVE_PARAM
  PLAY_CMD_INSTANT_SEEK = 16,        // PLAY_WND_HANDLE_PARAM
  PLAY_CMD_INSTANT_PAUSE = 17,       // PLAY_WND_FLAG_PARAM
  PLAY_CMD_SNAPSHOT = 18,            // SNAPSHOT_PARAM
  PLAY_CMD_CLIP_RECORD = 19,         // CLIP_RECORD_PARAM
  PLAY_CMD_FRAME_STEP = 20,          // FRAME_STEP_PARAM
  PLAY_CMD_DIGITAL_ZOOM = 21,        // DIGITAL_ZOOM_PARAM
  PLAY_CMD_ZOOM3D = 22,              // ZOOM3D_PARAM
  PLAY_CMD_PTZ = 23,                 // PTZ_CTRL_PARAM
  WORK_CMD_DEBUG_MODE = 24,          // int: the debug tool's window, 0 = off
  WORK_CMD_CAPTURE = 25,             // int: capture flag
  WORK_CMD_CONFIG_CHANGED = 26,      // none: the worker rereads its settings
  PLAY_CMD_VIDEO_PARAM = 27,         // VIDEO_PARAM
  WORK_CMD_TIME_CORRECT = 28,        // TIME_CORRECT_PARAM
  WORK_CMD_IPC_READY = 29,           // none
  PLAY_CMD_SWAP_WND = 30,            // int: two window keys (MakeSwapWndParam)
  PLAY_CMD_ADD_IMPACT = 31,          // CELL_IMPACT_PARAM
  PLAY_CMD_VOICE_TALK = 32,          // VOICE_TALK_PARAM
  PLAY_CMD_SET_CRUISE = 33,          // CRUISE_PATH_INFO
  PLAY_CMD_GET_CRUISE = 34,          // CRUISE_QUERY_PARAM
};

// Every command goes to the play worker.
constexpr int PLAY_PROCESS_KEY = 1;

// Payload of command 30: the first window's key in the low 16 bits, the
// second's in the high 16 bits; the two windows change places.
constexpr int32_t MakeSwapWndParam(int32_t firstKey, int32_t secondKey) {
  return static_cast<int32_t>((static_cast<uint32_t>(firstKey) & 0xFFFFu) |
                              ((static_cast<uint32_t>(secondKey) & 0xFFFFu) << 16));
}

// The payload size in bytes each command carries; -1 for a number that is
// not a command.
constexpr int WorkCmdPayloadSize(int cmd) {
  constexpr int kSizes[] = {0,    1832, 8,  12,  8,  8,  8,  2356, 4,    104, 376, -1,
                            1956, 4,    28, 520, 8,  8,  576, 532, 16,  28,  28,  284,
                            4,    4,    0,  76,  16, 0,  4,  40,  436, 4108, 72};
  return cmd >= 0 && cmd < static_cast<int>(sizeof kSizes / sizeof kSizes[0]) ? kSizes[cmd] : -1;
}
