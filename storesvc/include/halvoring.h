/* halvoring: the storage-service client library.
 *
 * A caller creates a handle of one family, tunes its time-outs and https
 * use, runs operations on it and destroys it. Handles are opaque; the
 * exports test them only against NULL, and any family's destroy export can
 * end any handle. Texts are code page 936 (GBK) bytes; a text handed back
 * belongs to its handle until the next call on it.
 *
 * Callers that bind by number find each function at its fixed ordinal in
 * the library's ordinal table (winapi/exports.h); the numbers are given
 * beside each declaration.
 *
 * Time-outs are in seconds. linkType 1 selects the keep-alive link mode of
 * the SOAP client, any other value the plain mode.
 */
#ifndef HALVORING_H
#define HALVORING_H

#include <stdint.h>

#if defined(__GNUC__)
#define HALVORING_API __attribute__((visibility("default")))
#else
#define HALVORING_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Library start and stop, https switch. */
/* 1: opens the log and starts the gateway client; 0, or -1 when the
 * gateway client does not start (the log stays open). */
HALVORING_API int32_t ClientRecord_Init(void);
/* 2: closes the log and stops the gateway client; 0. */
HALVORING_API int32_t ClientRecord_Uninit(void);
HALVORING_API int32_t StoreService_Init(void);   /* 130: opens the log; 0 */
HALVORING_API int32_t StoreService_Uninit(void); /* 132: closes the log; 0 */
/* 49 / 50: handles created while the switch is on start with https on;
 * handles that exist keep their own setting. */
HALVORING_API void ClientEnableHttps(void);
HALVORING_API void ClientUnableHttps(void);

/* Any handle.
 * 57: NULL handle 2; negative linkType, connectTimeOut or recvTimeOut 1.
 * 58: NULL handle 1.
 * 59: the error text of a handle that keeps one; "" for NULL. */
HALVORING_API int32_t ClientRecord_SetTimeOut(void* handle, int32_t linkType, int32_t connectTimeOut,
                                              int32_t sendTimeOut, int32_t recvTimeOut);
HALVORING_API int32_t ClientRecord_SetHttps(void* handle, int32_t https);
HALVORING_API const char* ClientRecord_GetLastErrorXml(void* handle);

/* Families. Create: 0, or -1 (storage service: 3) without memory; a NULL
 * out is bad input. Time-outs with the value check: -3 for a negative
 * linkType, connectTimeOut or recvTimeOut and for a NULL handle; sendTimeOut
 * is stored as given. Codes for a NULL handle after each declaration. */

/* Record search: defaults 0 / 6 / 6 / 30 s. */
HALVORING_API int32_t SearchRecord_CreateInstance(void** out);           /* 3 */
HALVORING_API int32_t SearchRecord_DestroyInstance(void* handle);        /* 4: -3 */
HALVORING_API int32_t SearchRecord_SetTimeOut(void* handle, int32_t linkType, int32_t connectTimeOut,
                                              int32_t sendTimeOut, int32_t recvTimeOut); /* 5 */
HALVORING_API const char* SearchRecord_GetLastErrorInfo(void* handle);   /* 84: NULL */

/* Manual record: defaults 0 / 3 / 3 / 6 s. */
HALVORING_API int32_t ManualRecordCreateInstance(void** out);            /* 16 */
HALVORING_API int32_t ManualRecordDestroyInstance(void* handle);         /* 17: -3 */
HALVORING_API int32_t ManualRecord_SetTimeOut(void* handle, int32_t linkType, int32_t connectTimeOut,
                                              int32_t sendTimeOut, int32_t recvTimeOut); /* 18 */
HALVORING_API const char* ManualRecord_GetLastErrorInfo(void* handle);   /* 85: "" */

/* Record lock: defaults 0 / 3 / 3 / 6 s. */
HALVORING_API int32_t LockRecord_CreateInstance(void** out);             /* 22 */
HALVORING_API int32_t LockRecord_DestroyInstance(void* handle);          /* 23: -2 */
HALVORING_API int32_t LockRecord_SetTimeOut(void* handle, int32_t linkType, int32_t connectTimeOut,
                                            int32_t sendTimeOut, int32_t recvTimeOut); /* 24 */
HALVORING_API const char* LockRecord_GetLastErrorInfo(void* handle);     /* 86: "" */

/* Backup: defaults 0 / 6 / 6 / 30 s. */
HALVORING_API int32_t BackRecord_CreateInstance(void** out);             /* 39 */
HALVORING_API int32_t BackRecord_DestroyInstance(void* handle);          /* 40: -3 */
HALVORING_API int32_t BackRecord_SetTimeOut(void* handle, int32_t linkType, int32_t connectTimeOut,
                                            int32_t sendTimeOut, int32_t recvTimeOut); /* 41 */
HALVORING_API int32_t BackRecord_SetHttps(void* handle, int32_t https);  /* 56: -3 */

/* NVR operation: defaults 0 / 6 / 6 / 30 s. */
HALVORING_API int32_t NvrOp_CreateInstance(void** out);                  /* 51 */
HALVORING_API int32_t NvrOp_DestroyInstance(void* handle);               /* 52: -3 */
HALVORING_API int32_t NvrOp_SetTimeOut(void* handle, int32_t linkType, int32_t connectTimeOut,
                                       int32_t sendTimeOut, int32_t recvTimeOut); /* 53 */
HALVORING_API int32_t NvrOp_SetHttps(void* handle, int32_t https);       /* 54: -3 */

/* Storage service: defaults 0 / 6 / 6 / 30 s. */
HALVORING_API int32_t StoreService_CreateInstance(void** out);           /* 128 */
HALVORING_API int32_t StoreService_DestroyInstance(void* handle);        /* 129: 2 */
HALVORING_API int32_t StoreService_SetTimeOut(void* handle, int32_t linkType, int32_t connectTimeOut,
                                              int32_t sendTimeOut, int32_t recvTimeOut); /* 131 */
HALVORING_API int32_t SearchRecord_SetHttps(void* handle, int32_t https); /* 125: 2 */

/* eNVR pass-back: defaults 0 / 6 / 6 / 30 s; time-outs stored unchecked. */
HALVORING_API int32_t EnvrPassBack_CreateInstance(void** out);           /* 90 */
HALVORING_API int32_t EnvrPassBack_DestroyInstance(void* handle);        /* 91: -1 */
HALVORING_API int32_t EnvrPassBack_SetTimeOut(void* handle, int32_t linkType, int32_t connectTimeOut,
                                              int32_t sendTimeOut, int32_t recvTimeOut); /* 92: -1 */
HALVORING_API int32_t EnvrPassBack_SetHttps(void* handle, int32_t https); /* 93: -1 */
HALVORING_API const char* EnvrPassBack_GetLastErrorInfo(void* handle);   /* 100: "" */

/* Oskelm pass-back: defaults 0 / 6 / 6 / 30 s; time-outs stored unchecked. */
HALVORING_API int32_t OskelmPassBack_CreateInstance(void** out);         /* 101 */
HALVORING_API int32_t OskelmPassBack_DestroyInstance(void* handle);      /* 102: -1 */
HALVORING_API int32_t OskelmPassBack_SetTimeOut(void* handle, int32_t linkType, int32_t connectTimeOut,
                                                int32_t sendTimeOut, int32_t recvTimeOut); /* 103: -1 */
HALVORING_API int32_t OskelmPassBack_SetHttps(void* handle, int32_t https); /* 104: -1 */
HALVORING_API const char* OskelmPassBack_GetLastErrorInfo(void* handle); /* 108: "" */

#ifdef __cplusplus
}
#endif

#endif /* HALVORING_H */
