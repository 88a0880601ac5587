/* The decoder device SDK: login and passive (pushed) decoding on a wall
 * decoder. Plain C interface. Each login keeps one TCP connection to the
 * decoder; every call is one request on it and waits for its answer. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct DRUVEX_DEVICEINFO {
  uint8_t serial[48];
  uint8_t channels;
  uint8_t reserved[31];
} DRUVEX_DEVICEINFO;

/* Passive decoding: the byte at offset 148 is the stream mode (2 = pushed
 * stream). */
typedef struct DRUVEX_PASSIVEMODE {
  uint8_t bytes[156];
} DRUVEX_PASSIVEMODE;

/* A control of passive decoding: its own size, the command, then zero. */
typedef struct DRUVEX_PUSHCONTROL {
  uint32_t size;
  uint32_t command;
  uint8_t reserved[20];
} DRUVEX_PUSHCONTROL;

#define DRUVEX_PUSH_PAUSE 1
#define DRUVEX_PUSH_RESUME 2
#define DRUVEX_PUSH_FAST 3
#define DRUVEX_PUSH_SLOW 4
#define DRUVEX_PUSH_NORMAL 5
#define DRUVEX_PUSH_RESET_BUFFER 9

/* Error numbers of DRUVEX_GetLastError. */
#define DRUVEX_NOERROR 0
#define DRUVEX_NOT_INIT 3
#define DRUVEX_NETWORK_FAIL_CONNECT 7
#define DRUVEX_NETWORK_SEND_ERROR 8
#define DRUVEX_NETWORK_RECV_ERROR 9
#define DRUVEX_PARAMETER_ERROR 17
#define DRUVEX_DEVICE_REFUSED 23
#define DRUVEX_PASSWORD_ERROR 1

int DRUVEX_Init(void);
int DRUVEX_Cleanup(void);
/* Bounds each connect (and each answer wait) in milliseconds; tries is kept. */
int DRUVEX_SetConnectTime(uint32_t waitMs, uint32_t tries);
/* Accepted and ignored: the library writes no log file of its own. */
int DRUVEX_SetLogToFile(int32_t level, const char* folder, int autoDelete);
/* A login id (0 or more), or -1. */
int32_t DRUVEX_LoginEx(const char* address, uint16_t port, const char* user, const char* password,
                       DRUVEX_DEVICEINFO* info);
int DRUVEX_Logout(int32_t login);
/* A passive-decode handle, or -1. */
int32_t DRUVEX_WallStartPushDecode(int32_t login, int32_t channel, const DRUVEX_PASSIVEMODE* mode);
int DRUVEX_WallSendData(int32_t handle, const uint8_t* data, uint32_t length);
int DRUVEX_WallPushDecodeControl(int32_t login, int32_t channel, const DRUVEX_PUSHCONTROL* control);
/* The decoder's status of the passive decoding, or -1. */
int32_t DRUVEX_WallGetPushDecodeStatus(int32_t handle);
int DRUVEX_WallStopPushDecode(int32_t handle);
/* The error of the calling thread's last failed call. */
uint32_t DRUVEX_GetLastError(void);

#ifdef __cplusplus
}
#endif
