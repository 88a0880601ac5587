/* The voice-talk library: two-way voice talk with a device through the
 * access gateway or the cascade gateway.
 *
 * A host creates an instance, starts it with a request and hears the outcome
 * through the request's callback; it ends with StopParlune (or
 * DestroyParluneInstance) and calls ParluneCleanUp once at its end. Starts,
 * stops and destroys run on the library's task thread in the order they
 * were asked for.
 *
 * The host provides, beside its executable: the folder "ErrorStrXml" with
 * "PARGOSSClientErrorCodeToString.xml" and "StovrinErrorCodeToString.xml",
 * and the device table of the capability library. The access-gateway
 * account is a setting of the host's configuration (registry key
 * HKEY_CURRENT_USER\Software\Kavrel\Parlune, values "PargossUser" and
 * "PargossPassword"); the library carries no default.
 *
 * The callback, its user value and the result's user value are native
 * pointers: on x86-64 the request is 1264 bytes and the result 1040; every
 * other field keeps its offset. */
#ifndef PARLUNE_PARLUNE_H
#define PARLUNE_PARLUNE_H

#include <stddef.h>
#include <stdint.h>

#define PARLUNE_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PARLUNE_RESULT {
  char szText[1024]; /* ANSI code page; empty when a talk has started */
  int32_t iInstanceId;
  int32_t iStatus; /* 0 the talk has started, -1 failure */
  void* pUserData;
} PARLUNE_RESULT;

/* Called on the host's thread, the task thread or a gateway thread. */
typedef void (*PARLUNE_RESULT_CALLBACK)(PARLUNE_RESULT result);

typedef struct PARLUNE_DEVICE_INFO {
  char szDeviceIndexCode[128];
  char szYorlinURL[16]; /* IPv4 address of the access gateway */
  int32_t iPort;
} PARLUNE_DEVICE_INFO;

typedef struct PARLUNE_WEMBAR_INFO {
  int32_t iReserved; /* -1 from the initialiser; not read */
  char szWembarIp[16];
  int32_t iWembarPort;
  char szCameraCode[32];
} PARLUNE_WEMBAR_INFO;

typedef struct REQ_PARLUNE {
  int32_t iInstanceId;
  uint8_t bCascade;
  int32_t iVoiceType;
  int32_t iDeviceType;
  uint8_t bRecord;
  char szRecordPath[512];
  char szDeviceName[512];
  PARLUNE_DEVICE_INFO deviceinfo;
  PARLUNE_WEMBAR_INFO wembarinfo;
  PARLUNE_RESULT_CALLBACK pfnResultCallback;
  void* pUserData;
} REQ_PARLUNE;

/* A new instance ID (1, 2, 3, ...) or -1. */
PARLUNE_API int CreateParluneInstance(void);
/* 0 queued, -1 refused (reported through the callback as well). */
PARLUNE_API int StartParlune(const REQ_PARLUNE* request);
/* 0 always; the stop runs on the task thread. */
PARLUNE_API int StopParlune(int instanceId);
PARLUNE_API void DestroyParluneInstance(int instanceId);
/* Instances created and not yet stopped or destroyed. */
PARLUNE_API int GetParluneingNumber(void);
/* Runs what is queued, then ends every instance and the task thread. No
 * other call may run meanwhile: the library refuses them until it is done. */
PARLUNE_API void ParluneCleanUp(void);

#ifdef __cplusplus
}
static_assert(offsetof(REQ_PARLUNE, bCascade) == 4);
static_assert(offsetof(REQ_PARLUNE, iVoiceType) == 8);
static_assert(offsetof(REQ_PARLUNE, iDeviceType) == 12);
static_assert(offsetof(REQ_PARLUNE, bRecord) == 16);
static_assert(offsetof(REQ_PARLUNE, szRecordPath) == 17);
static_assert(offsetof(REQ_PARLUNE, szDeviceName) == 529);
static_assert(offsetof(REQ_PARLUNE, deviceinfo) == 1044);
static_assert(offsetof(REQ_PARLUNE, deviceinfo.szYorlinURL) == 1172);
static_assert(offsetof(REQ_PARLUNE, deviceinfo.iPort) == 1188);
static_assert(offsetof(REQ_PARLUNE, wembarinfo) == 1192);
static_assert(offsetof(REQ_PARLUNE, wembarinfo.szWembarIp) == 1196);
static_assert(offsetof(REQ_PARLUNE, wembarinfo.iWembarPort) == 1212);
static_assert(offsetof(REQ_PARLUNE, wembarinfo.szCameraCode) == 1216);
static_assert(offsetof(REQ_PARLUNE, pfnResultCallback) == 1248);
static_assert(offsetof(PARLUNE_RESULT, iInstanceId) == 1024);
static_assert(offsetof(PARLUNE_RESULT, iStatus) == 1028);
static_assert(offsetof(PARLUNE_RESULT, pUserData) == 1032);
#endif

#endif
