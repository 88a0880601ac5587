/* The access-gateway client: logins, live streams, PTZ and cruise paths.
 *
 * Handles are ints (0 or more; negative means failure, and
 * PARGOSS_GetLastError then tells why). The library is started and stopped
 * by every user that needs it: PARGOSS_Init and PARGOSS_Fini are counted, so
 * the library runs from the first Init to the matching last Fini. The last
 * Fini ends every stream and login left open.
 *
 * Stream data is handed to the stream's callback on a thread of the library
 * until PARGOSS_StopStream returns; the data is valid during the call only.
 * The callback's user value is a number the caller chose, never a pointer. */
#ifndef PARGOSS_PARGOSS_CLIENT_H
#define PARGOSS_PARGOSS_CLIENT_H

#include <stddef.h>
#include <stdint.h>

#define PARGOSS_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Error numbers of PARGOSS_GetLastError. 1202 and 1203 are the gateway's. */
#define PARGOSS_ERR_NOT_INIT 1
#define PARGOSS_ERR_BAD_ARGUMENT 2
#define PARGOSS_ERR_CONNECT 3
#define PARGOSS_ERR_LOGIN 4
#define PARGOSS_ERR_BAD_HANDLE 5
#define PARGOSS_ERR_TRANSPORT 6
#define PARGOSS_ERR_PTZ_LOCK 1202
#define PARGOSS_ERR_PTZ_LOCKED 1203
/* The gateway could not reach the device for a talk. */
#define PARGOSS_ERR_TALK_DEVICE 1301

#pragma pack(push, 1)

typedef struct PARGOSS_LOGIN_INFO {
  char address[16]; /* dotted IPv4 */
  char user[64];
  char password[64];
  int32_t port;
  int32_t reserved148;
  int32_t value152;
  int32_t value156;
  uint8_t reserved160[144];
} PARGOSS_LOGIN_INFO;

typedef struct PARGOSS_LOGIN_ANSWER {
  uint8_t reserved[164];
} PARGOSS_LOGIN_ANSWER;

/* Stream data: type, bytes, length, the caller's user value. */
typedef void (*PARGOSS_StreamCallBack)(int32_t type, const void* data, int32_t length, int32_t user);

#define PARGOSS_TRANSPORT_UDP 0
#define PARGOSS_TRANSPORT_TCP 1

typedef struct PARGOSS_STREAM_INFO {
  char cameraIndexCode[128];
  char clientName[128];
  int32_t value256;
  int32_t value260;
  PARGOSS_StreamCallBack callback; /* 8 bytes on x86-64, in place of a pointer and 4 unused bytes */
  int32_t user;
  int32_t transport;
  int32_t subStream; /* 1 sub stream, 0 main */
  uint8_t reserved284[312];
} PARGOSS_STREAM_INFO;

typedef struct PARGOSS_PTZ_INFO {
  char cameraIndexCode[64];
  uint8_t reserved64[64];
  int32_t command;
  int32_t stopFlag;
  int32_t param;
  int32_t speed;
  int32_t zoomValue; /* 50 for the 3D zoom */
  uint8_t reserved148[12];
  int32_t lockValue; /* command 200 */
  uint8_t reserved164[8];
  int32_t rect[4]; /* the 3D-zoom rectangle */
  uint8_t reserved188[128];
} PARGOSS_PTZ_INFO;

#define PARGOSS_CRUISE_POINTS 256
#define PARGOSS_CRUISE_POINT_SIZE 156

typedef struct PARGOSS_CRUISE_POINT {
  int32_t value[3]; /* preset, dwell time, speed */
  uint8_t reserved[PARGOSS_CRUISE_POINT_SIZE - 12];
} PARGOSS_CRUISE_POINT;

typedef struct PARGOSS_CRUISE_QUERY {
  char cameraIndexCode[128];
  int32_t command; /* 104 */
  int32_t reserved132;
  int32_t cruiseNumber;
} PARGOSS_CRUISE_QUERY;

typedef struct PARGOSS_CRUISE_ANSWER {
  int32_t pointCount;
  uint8_t reserved4[316];
  PARGOSS_CRUISE_POINT points[PARGOSS_CRUISE_POINTS];
} PARGOSS_CRUISE_ANSWER;

typedef struct PARGOSS_CRUISE_CONFIG {
  int32_t pointCount;
  char cameraIndexCode[128];
  int32_t command; /* 30 */
  int32_t reserved136;
  int32_t cruiseNumber;
  uint8_t reserved144[176];
  PARGOSS_CRUISE_POINT points[PARGOSS_CRUISE_POINTS];
} PARGOSS_CRUISE_CONFIG;

/* Device talk. The device's audio goes to the talk's callback on a thread of
 * the library until PARGOSS_StopParlune returns: its voice type, the encoded
 * bytes (valid during the call only), their length and the user value. The
 * callback and user value are native pointers, so the talk records are
 * wider than on a 32-bit build. */
typedef int32_t (*PARGOSS_TalkDataCallBack)(int32_t voiceType, const void* data, int32_t length, void* user);

typedef struct PARGOSS_TALK_INFO {
  char deviceIndexCode[128];
  int32_t value128; /* 1 */
  PARGOSS_TalkDataCallBack callback;
  void* user;
} PARGOSS_TALK_INFO;

typedef struct PARGOSS_TALK_DATA {
  int32_t talk;   /* the talk handle */
  int32_t length; /* bytes at data */
  const void* data;
  uint8_t reserved[148];
} PARGOSS_TALK_DATA;

#pragma pack(pop)

PARGOSS_API int32_t PARGOSS_Init(void);
PARGOSS_API int32_t PARGOSS_Fini(void);
/* A login handle, or -1 (connect failed, credentials refused). */
PARGOSS_API int32_t PARGOSS_Login(const PARGOSS_LOGIN_INFO* request, PARGOSS_LOGIN_ANSWER* answer);
PARGOSS_API int32_t PARGOSS_Logout(int32_t login);
/* The error number of this thread's last failed call. */
PARGOSS_API int32_t PARGOSS_GetLastError(void);
/* A stream handle, or -1. */
PARGOSS_API int32_t PARGOSS_StartStream(int32_t login, const PARGOSS_STREAM_INFO* request);
PARGOSS_API int32_t PARGOSS_StopStream(int32_t login, int32_t stream);
/* 0 on success, -1 otherwise. */
PARGOSS_API int32_t PARGOSS_ControlPtz(int32_t login, const PARGOSS_PTZ_INFO* request);
/* 0 on success with the answer filled (at most PARGOSS_CRUISE_POINTS), -1 otherwise. */
PARGOSS_API int32_t PARGOSS_GetPtzConfig(int32_t login, const PARGOSS_CRUISE_QUERY* request,
                                         PARGOSS_CRUISE_ANSWER* answer);
/* 0 on success, -1 otherwise. */
PARGOSS_API int32_t PARGOSS_SetPtzConfig(int32_t login, const PARGOSS_CRUISE_CONFIG* request);
/* A talk handle, or -1. */
PARGOSS_API int32_t PARGOSS_StartParlune(int32_t login, const PARGOSS_TALK_INFO* request);
/* 0 when the audio was sent, -1 otherwise. */
PARGOSS_API int32_t PARGOSS_SendTalkData(int32_t login, const PARGOSS_TALK_DATA* data);
/* 0, or -1 for an unknown talk. */
PARGOSS_API int32_t PARGOSS_StopParlune(int32_t login, int32_t talk);

#ifdef __cplusplus
}

static_assert(sizeof(PARGOSS_LOGIN_INFO) == 304);
static_assert(offsetof(PARGOSS_LOGIN_INFO, user) == 16);
static_assert(offsetof(PARGOSS_LOGIN_INFO, password) == 80);
static_assert(offsetof(PARGOSS_LOGIN_INFO, port) == 144);
static_assert(offsetof(PARGOSS_LOGIN_INFO, value152) == 152);
static_assert(offsetof(PARGOSS_LOGIN_INFO, value156) == 156);
static_assert(sizeof(PARGOSS_STREAM_INFO) == 596);
static_assert(offsetof(PARGOSS_STREAM_INFO, clientName) == 128);
static_assert(offsetof(PARGOSS_STREAM_INFO, value256) == 256);
static_assert(offsetof(PARGOSS_STREAM_INFO, callback) == 264);
static_assert(offsetof(PARGOSS_STREAM_INFO, user) == 272);
static_assert(offsetof(PARGOSS_STREAM_INFO, transport) == 276);
static_assert(offsetof(PARGOSS_STREAM_INFO, subStream) == 280);
static_assert(sizeof(PARGOSS_PTZ_INFO) == 316);
static_assert(offsetof(PARGOSS_PTZ_INFO, command) == 128);
static_assert(offsetof(PARGOSS_PTZ_INFO, stopFlag) == 132);
static_assert(offsetof(PARGOSS_PTZ_INFO, param) == 136);
static_assert(offsetof(PARGOSS_PTZ_INFO, speed) == 140);
static_assert(offsetof(PARGOSS_PTZ_INFO, zoomValue) == 144);
static_assert(offsetof(PARGOSS_PTZ_INFO, lockValue) == 160);
static_assert(offsetof(PARGOSS_PTZ_INFO, rect) == 172);
static_assert(sizeof(PARGOSS_CRUISE_POINT) == 156);
static_assert(offsetof(PARGOSS_CRUISE_QUERY, command) == 128);
static_assert(offsetof(PARGOSS_CRUISE_QUERY, cruiseNumber) == 136);
static_assert(offsetof(PARGOSS_CRUISE_ANSWER, points) == 320);
static_assert(offsetof(PARGOSS_CRUISE_CONFIG, cameraIndexCode) == 4);
static_assert(offsetof(PARGOSS_CRUISE_CONFIG, command) == 132);
static_assert(offsetof(PARGOSS_CRUISE_CONFIG, cruiseNumber) == 140);
static_assert(offsetof(PARGOSS_CRUISE_CONFIG, points) == 320);
static_assert(offsetof(PARGOSS_TALK_INFO, value128) == 128);
static_assert(offsetof(PARGOSS_TALK_INFO, callback) == 132);
static_assert(offsetof(PARGOSS_TALK_DATA, data) == 8);
#endif

#endif
