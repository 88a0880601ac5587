// The contract between the worker and its back-end plug-ins: four exports
// (bound by ordinal), the plug-in object with its operations in slot order,
// the three host callbacks, the host messages and the return codes.
//
// Threads: the worker may call one object from several threads; callbacks
// arrive on the operation's thread or on a thread of the stream or gateway
// library, and they are called while the plug-in holds its own locks (the
// stream lock, the live-view lock). A host therefore never calls back into
// the same object from inside a callback and waits for it: it copies what
// the callback hands it (the data is reused at once) and acts on its own
// threads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/CameraInfo.h"
#include "plugin/PtzRecords.h"
#include "winapi/wintypes.h"

// Host callbacks. `user` is the value the host stored with the callback: a
// 32-bit number, never a pointer (the host keeps a table of its own).
using ClientPlugInMsgCallBack = void (*)(int msg, int param, const char* data, int user);
using ClientPlugInDataCallBack = void (*)(int type, const void* data, int len, int user);
using ClientPlugInPlayTimeCallBack = void (*)(int* valid, int* time);

// Data types of the data callback.
enum ClientPlugInDataType {
  PLUGIN_DATA_HEADER = 0,  // other blocks of the stream
  PLUGIN_DATA_MEDIA = 1,   // media packets, RTP headers removed once detected
  PLUGIN_DATA_OTHER = 2,
  PLUGIN_DATA_NOTICE = 100,  // a notice of the stream library (also message 1017)
};

// Host messages of the message callback.
enum ClientPlugInMsg {
  PLUGIN_MSG_HISTORY_ANSWER = 1001,
  PLUGIN_MSG_SEGMENT = 1002,        // data: PLAYBACK_SEGMENT_INFO
  PLUGIN_MSG_PLAYBACK_START = 1003,  // param: result; data: int start time or NULL
  PLUGIN_MSG_GATEWAY_NOTICE7 = 1004,
  PLUGIN_MSG_TOOL_START = 1005,
  PLUGIN_MSG_GATEWAY_NOTICE27 = 1006,
  PLUGIN_MSG_PLAY_TIME = 1007,
  PLUGIN_MSG_DEVICE_TYPE = 1008,
  PLUGIN_MSG_LOCATIONS = 1009,
  PLUGIN_MSG_LOCATION = 1013,
  PLUGIN_MSG_PTZ_RESULT = 1014,     // data: PTZ_RESULT_INFO
  PLUGIN_MSG_CRUISE_RESULT = 1015,  // data: CRUISE_RESULT_INFO
  PLUGIN_MSG_REALPLAY_REQUEST = 1016,
  PLUGIN_MSG_STREAM_NOTICE = 1017,
};

// Return codes of the operations.
enum ClientPlugInError {
  PLUGIN_OK = 0,
  PLUGIN_ERR_NO_MAGIC = -7,
  PLUGIN_ERR_STATE = -1,
  PLUGIN_ERR_NULL_RECORD = 10003,
  PLUGIN_ERR_CASCADE_CONNECT = 13000,
  PLUGIN_ERR_CASCADE_QUERY = 13002,
  PLUGIN_ERR_NO_SEGMENT = 13003,
  PLUGIN_ERR_PLAYBACK = 13004,
  PLUGIN_ERR_TOOL = 13005,
  PLUGIN_ERR_CASCADE_REALPLAY = 13006,
  PLUGIN_ERR_NO_REALPLAY_ANSWER = 13100,
  PLUGIN_ERR_BAD_REALPLAY_ANSWER = 13101,
  PLUGIN_ERR_CASCADE = 13102,
  PLUGIN_ERR_GATEWAY_LOGIN = 13103,
  PLUGIN_ERR_GATEWAY_STREAM = 13104,
  PLUGIN_ERR_NOTICE_CONNECT = 13105,
  PLUGIN_ERR_NOTICE_SEND = 13106,
  PLUGIN_ERR_SESSION = 13107,
  PLUGIN_ERR_STREAM_START = 13108,
  PLUGIN_ERR_NO_LOCATION = 13109,
  PLUGIN_ERR_NO_RECORDING = 13110,
  PLUGIN_ERR_NO_PLAYBACK_ANSWER = 13111,
};

#pragma pack(push, 1)

// One found recording (message 1002).
struct PLAYBACK_SEGMENT_INFO {
  int32_t recordType = -1;
  int32_t location = -1;
  int64_t begin = 0;  // seconds since 1970
  int64_t end = 0;
  int32_t mediaLength = 0;
  char fileName[260] = {};
};

// The rectangle part of the 3D-zoom record (slot 16).
struct ZOOM3D_RECT {
  int32_t rect[4] = {};  // the drawn rectangle, as the client scales it
  int32_t zoom = 0;      // passed on as the zoom parameter
};

#pragma pack(pop)

static_assert(sizeof(PLAYBACK_SEGMENT_INFO) == 288);
static_assert(offsetof(PLAYBACK_SEGMENT_INFO, location) == 4);
static_assert(offsetof(PLAYBACK_SEGMENT_INFO, begin) == 8);
static_assert(offsetof(PLAYBACK_SEGMENT_INFO, end) == 16);
static_assert(offsetof(PLAYBACK_SEGMENT_INFO, mediaLength) == 24);
static_assert(offsetof(PLAYBACK_SEGMENT_INFO, fileName) == 28);
static_assert(sizeof(ZOOM3D_RECT) == 20);

// The plug-in object, one per play window. The operations are declared in
// slot order; slot 0 is the destructor (on this platform's object layout
// the destructor fills two table entries, so the host calls operations by
// name, never by table index).
class CClient_Interface {
 public:
  virtual ~CClient_Interface() = default;
  virtual int Fun_Reserved1() = 0;                                                   // 1
  virtual int Fun_Reserved2() = 0;                                                   // 2
  virtual void Fun_SetMsgCallBack(ClientPlugInMsgCallBack fn, int user) = 0;         // 3
  virtual void Fun_SetDataCallBack(ClientPlugInDataCallBack fn, int user) = 0;       // 4
  virtual void Fun_SetPlayTimeCallBack(ClientPlugInPlayTimeCallBack fn) = 0;         // 5
  virtual int Fun_PlayBack_StartQuery(PLAYBACK_CAMERA_INFO* info) = 0;               // 6
  virtual int Fun_PlayBack_StopQuery() = 0;                                          // 7
  virtual int Fun_PlayBack_StartPlay(int time) = 0;                                  // 8
  virtual int Fun_PlayBack_StopPlay() = 0;                                           // 9
  virtual int Fun_PlayBack_SpeedCtrl(int speed) = 0;                                 // 10
  virtual int Fun_PlayBack_PauseStream() = 0;                                        // 11
  virtual int Fun_PlayBack_ResumeStream() = 0;                                       // 12
  virtual int Fun_PlayBack_SeekByTime(int time) = 0;                                 // 13
  virtual int Fun_PlayReal_StartPlay(REALPLAY_CAMERA_INFO* info) = 0;                // 14
  virtual int Fun_PlayReal_StopPlay() = 0;                                           // 15
  virtual int Fun_3DZoom(ZOOM3D_RECT* rect) = 0;                                     // 16
  virtual int Fun_PtzCtrl(PTZ_CMD_INFO* cmd) = 0;                                    // 17
  virtual int Fun_GetCruise(CRUISE_QUERY_PARAM* query) = 0;                          // 18
  virtual int Fun_SetCruise(CRUISE_PATH_INFO* path) = 0;                             // 19
  virtual int Fun_DecodeSnap(void* request) = 0;                                     // 20
  virtual int Fun_Record(const char* file) = 0;                                      // 21
  virtual void Fun_SetDebugWnd(HWND wnd) = 0;                                        // 22
};

// The four exports, bound by ordinal.
enum ClientPlugInOrdinal {
  PLUGIN_ORDINAL_FREE_INSTANCE = 1,
  PLUGIN_ORDINAL_FREE_PLUGIN = 2,
  PLUGIN_ORDINAL_GET_INSTANCE = 3,
  PLUGIN_ORDINAL_INIT_PLUGIN = 4,
};
using FreeClientPlugInInstanceFn = void (*)(CClient_Interface* obj);
using FreePluginFn = int (*)();
using GetClientPlugInInstanceFn = CClient_Interface* (*)(int value);
using InitPluginFn = int (*)();
