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

/* Record-search queries: (handle, record server address, port, query XML,
 * out result text). -3 for a NULL address or XML, a port below 0 (0 or
 * below: 109, 116), a NULL handle, an unreadable query or an address that
 * is not a host; -2 when the service is unreachable (never for 117, which
 * answers -1); -1 for every other failure. 68 answers 2 for a NULL handle
 * and sends any port. */
HALVORING_API int32_t SearchRecord_QueryDevRecordXml(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* queryXml,
    const char** queryResult); /* 6 */
HALVORING_API int32_t SearchRecord_DirectQueryDevRecordXml(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* queryXml,
    const char** queryResult); /* 7 */
HALVORING_API int32_t SearchRecord_QueryEnvrRecordXml(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* queryXml,
    const char** queryResult); /* 8 */
HALVORING_API int32_t SearchRecord_QueryNvrRecordXml(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* queryXml,
    const char** queryResult); /* 9 */
HALVORING_API int32_t SearchRecord_DeviceSmartSearchXml(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* queryXml,
    const char** queryResult); /* 10 */
HALVORING_API int32_t SearchRecord_QueryDevRecordXmlEx(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* queryXml,
    const char** queryResult); /* 11 */
HALVORING_API int32_t SearchRecord_DirectQueryDevRecordXmlEx(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* queryXml,
    const char** queryResult); /* 12 */
HALVORING_API int32_t SearchRecord_QueryEnvrRecordXmlEx(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* queryXml,
    const char** queryResult); /* 13 */
HALVORING_API int32_t SearchRecord_QueryNvrRecordXmlEx(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* queryXml,
    const char** queryResult); /* 14 */
HALVORING_API int32_t SearchRecord_OskelmStoreXmlEx(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* queryXml,
    const char** queryResult); /* 15 */
HALVORING_API int32_t SearchRecord_FindDeviceRecord(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* queryXml,
    const char** queryResult); /* 45 */
HALVORING_API int32_t SearchRecord_FindNvrRecord(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* queryXml,
    const char** queryResult); /* 46 */
HALVORING_API int32_t SearchRecord_FindEnvrRecord(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* queryXml,
    const char** queryResult); /* 47 */
HALVORING_API int32_t SearchRecord_DirectQueryRecordXmlEx(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* queryXml,
    const char** queryResult); /* 48 */
HALVORING_API int32_t SearchRecord_DeviceMonthlyDistribution(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* queryXml,
    const char** queryResult); /* 60 */
HALVORING_API int32_t SearchRecord_NvrMonthlyDistribution(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* queryXml,
    const char** queryResult); /* 61 */
HALVORING_API int32_t SearchRecord_EnvrMonthlyDistribution(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* queryXml,
    const char** queryResult); /* 62 */
HALVORING_API int32_t SearchRecord_QueryEnvrSmartSearchXml(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* queryXml,
    const char** queryResult); /* 64 */
HALVORING_API int32_t SearchRecord_OskelmStoreSmartSearchXml(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* queryXml,
    const char** queryResult); /* 65 */
HALVORING_API int32_t SearchRecord_GetSmartIPCAbility(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* queryXml,
    const char** queryResult); /* 66 */
HALVORING_API int32_t SearchRecord_QueryNvrOrEnvrChannelIdByGuidXml(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* queryXml,
    const char** queryResult); /* 68 */
HALVORING_API int32_t SearchRecord_QueryATMDeviceRecordXml(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* queryXml,
    const char** queryResult); /* 109 */
HALVORING_API int32_t OskelmMonthlyDistribution(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* queryXml,
    const char** queryResult); /* 112 */
HALVORING_API int32_t QueryCardNumRecordXmlEx(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* queryXml,
    const char** queryResult); /* 115 */
HALVORING_API int32_t SearchRecord_DevicePosSearchXml(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* queryXml,
    const char** queryResult); /* 116 */
HALVORING_API int32_t SearchRecord_DirectQueryPcnvrRecord(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* queryXml,
    const char** queryResult); /* 117 */
/* 63: NULL handle 2; NULL server address, user, password, XML or out -3. */
HALVORING_API int32_t SearchRecord_DirectQueryDeviceAbilityInfo(void* handle, const char* drumtalIp,
    int32_t drumtalPort, const char* deviceIp, int32_t devicePort, const char* deviceUser,
    const char* devicePassWord, const char* queryXml, const char** queryResult); /* 63 */

/* Gateway searches (the gateway client started by ClientRecord_Init). NULL
 * handle 2; -3 bad input or an unreadable or too long gateway text; -5 login
 * refused (67 gives -1); -6 the caller's buffer too small; -1 any other
 * failure, a gateway error in the middle of a search included. Next chunk
 * (72, 76, 79): 0 with a chunk, 2002 not ready yet (ask again), 2001 the
 * search has delivered all. A Close ends the search and its login; a
 * destroyed handle ends the searches it left open. */
HALVORING_API int32_t SearchRecord_SmartSearchXmlByPargoss(void* handle, const char* queryXml,
    const char* pargossServerInfoXml, const char** queryResult); /* 67 */
HALVORING_API int32_t SearchRecord_QuerySmartEventXmlByPargoss(void* handle, const char* queryXml,
    const char* pargossServerInfoXml, const char** queryResult); /* 69 */
/* pImageDetectPara: the parameter text's address and three words;
 * pImageDetectResult: 64 picture entries 152 bytes apart. */
HALVORING_API int32_t SearchRecord_DetectImageByPargoss(void* handle, const void* pImageDetectPara,
    const char* pargossServerInfoXml, void* pImageDetectResult, const char** queryResult); /* 70 */
HALVORING_API int32_t SearchRecord_SmartSearchPictureByPargoss(void* handle, const char* pSearchParaXml,
    int32_t value1, int32_t value2, const char* pargossServerInfoXml, int32_t* picSmartSearchHandle); /* 71 */
HALVORING_API int32_t SearchRecord_FindNextSmartPictureByPargoss(void* handle, int32_t picSmartSearchHandle,
    const char** queryResult); /* 72 */
HALVORING_API int32_t SearchRecord_CloseSmartSearchPictureByPargoss(void* handle,
    int32_t picSmartSearchHandle); /* 73 */
HALVORING_API int32_t SearchRecord_GetPictureByNameByPargoss(void* handle, const char* pGetPictureParaXml,
    const char* pargossServerInfoXml, char* pImgBuffer, int32_t bufferSize, int32_t* pSizeReturned); /* 74 */
HALVORING_API int32_t SearchRecord_FindTrafficDataByPargoss(void* handle, const char* pSearchParaBuffer,
    const char* pargossServerInfoXml, int32_t* trafficDataSearchHandle); /* 75 */
HALVORING_API int32_t SearchRecord_FindNextTrafficDataByPargoss(void* handle, int32_t trafficDataSearchHandle,
    const char** queryResult); /* 76 */
HALVORING_API int32_t SearchRecord_CloseFindTrafficDataByPargoss(void* handle,
    int32_t trafficDataSearchHandle); /* 77 */
HALVORING_API int32_t SearchRecord_FindTrafficFlowByPargoss(void* handle, const char* pSearchParaBuffer,
    const char* pargossServerInfoXml, int32_t* trafficFlowHandle); /* 78 */
HALVORING_API int32_t SearchRecord_FindNextTrafficFlowByPargoss(void* handle, int32_t trafficFlowHandle,
    const char** queryResult); /* 79 */
HALVORING_API int32_t SearchRecord_CloseFindTrafficFlowByPargoss(void* handle, int32_t trafficFlowHandle); /* 80 */

/* Manual record: defaults 0 / 3 / 3 / 6 s. */
HALVORING_API int32_t ManualRecordCreateInstance(void** out);            /* 16 */
HALVORING_API int32_t ManualRecordDestroyInstance(void* handle);         /* 17: -3 */
HALVORING_API int32_t ManualRecord_SetTimeOut(void* handle, int32_t linkType, int32_t connectTimeOut,
                                              int32_t sendTimeOut, int32_t recvTimeOut); /* 18 */
HALVORING_API const char* ManualRecord_GetLastErrorInfo(void* handle);   /* 85: "" */
/* NVR commands: 0, -1, -2 (network), -3 (bad input); the fault text through 85. */
HALVORING_API int32_t ManualRecord_Nvr(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* inputXml); /* 20 */
HALVORING_API int32_t BackupRecord_Nvr(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* inputXml); /* 113 */
HALVORING_API int32_t PreManualRecord_Nvr(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                          const char* inputXml); /* 114 */
/* The same command on the device, eNVR and pool-storage services. */
HALVORING_API int32_t ManualRecord_Device(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                          const char* inputXml); /* 19 */
HALVORING_API int32_t ManualRecord_Envr(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                        const char* inputXml); /* 21 */
HALVORING_API int32_t ManualRecord_Oskelm(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                          const char* inputXml); /* 110 */
/* A command document sent unread to a PC-based NVR, on a handle of its own;
   https is its low byte (the library-wide switch does not apply). */
HALVORING_API int32_t ManualRecordWithParam_Pcnvr(const char* pcnvrIp, int32_t pcnvrPort, const char* inputXml,
                                                  int32_t https); /* 44 */

/* Record lock: defaults 0 / 3 / 3 / 6 s. */
HALVORING_API int32_t LockRecord_CreateInstance(void** out);             /* 22 */
HALVORING_API int32_t LockRecord_DestroyInstance(void* handle);          /* 23: -2 */
HALVORING_API int32_t LockRecord_SetTimeOut(void* handle, int32_t linkType, int32_t connectTimeOut,
                                            int32_t sendTimeOut, int32_t recvTimeOut); /* 24 */
HALVORING_API const char* LockRecord_GetLastErrorInfo(void* handle);     /* 86: "" */
/* Lock operations: 0, -1, -2 (network), -3 (bad input); the result points
   at the handle's text until its next operation. */
HALVORING_API int32_t LockRecordByTime_Envr(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* lockXml,
                              const char** queryResult); /* 25 */
HALVORING_API int32_t UnlockRecordByTime_Envr(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* lockXml,
                              const char** queryResult); /* 26 */
HALVORING_API int32_t LockMultiRecordByTime_Envr(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* lockXml,
                              const char** queryResult); /* 27 */
HALVORING_API int32_t UnlockMultiRecordByTime_Envr(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* lockXml,
                              const char** queryResult); /* 28 */
HALVORING_API int32_t QueryLockRecordByTime_Envr(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* lockXml,
                              const char** queryResult); /* 29 */
HALVORING_API int32_t QueryLockMultiRecordByTime_Envr(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* lockXml,
                              const char** queryResult); /* 30 */
HALVORING_API int32_t LockRecordByTime_Nvr(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* lockXml,
                              const char** queryResult); /* 31 */
HALVORING_API int32_t UnlockRecordByTime_Nvr(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* lockXml,
                              const char** queryResult); /* 32 */
HALVORING_API int32_t LockMultiRecordByTime_Nvr(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* lockXml,
                              const char** queryResult); /* 33 */
HALVORING_API int32_t UnlockMultiRecordByTime_Nvr(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* lockXml,
                              const char** queryResult); /* 34 */
HALVORING_API int32_t QueryLockRecordByTime_Nvr(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* lockXml,
                              const char** queryResult); /* 35 */
HALVORING_API int32_t QueryLockMultiRecordByTime_Nvr(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* lockXml,
                              const char** queryResult); /* 36 */
HALVORING_API int32_t LockRecordByTime_Device(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* lockXml,
                              const char** queryResult); /* 81 */
HALVORING_API int32_t UnlockRecordByTime_Device(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* lockXml,
                              const char** queryResult); /* 82 */
HALVORING_API int32_t QueryLockRecordByTime_Device(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* lockXml,
                              const char** queryResult); /* 83 */
HALVORING_API int32_t LockMultiRecordByTime_Oskelm(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* lockXml); /* 37 */
HALVORING_API int32_t UnLockMultiRecordByTime_Oskelm(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* lockXml); /* 38 */

/* Backup: defaults 0 / 6 / 6 / 30 s. */
HALVORING_API int32_t BackRecord_CreateInstance(void** out);             /* 39 */
HALVORING_API int32_t BackRecord_DestroyInstance(void* handle);          /* 40: -3 */
HALVORING_API int32_t BackRecord_SetTimeOut(void* handle, int32_t linkType, int32_t connectTimeOut,
                                            int32_t sendTimeOut, int32_t recvTimeOut); /* 41 */
HALVORING_API int32_t BackRecord_SetHttps(void* handle, int32_t https);  /* 56: -3 */
/* Backup handle operations: 0, -1, -2 (network), -3 (bad input); no error text. */
HALVORING_API int32_t BackRecord_SetOneBackupCommand(void* handle, const char* nvrIp, int32_t nvrPort,
                                                     const char* inputXml); /* 42 */
HALVORING_API int32_t BackRecord_PcnvrQueryRecordXml(void* handle, const char* nvrIp, int32_t nvrPort,
                                                     const char* queryXml, const char** queryResult); /* 43 */
HALVORING_API int32_t BackRecord_OskelmBackupRecord(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                                    const char* inputXml, const char** result); /* 87 */
HALVORING_API int32_t BackRecord_OskelmGetBackupRecordInfo(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                                           int64_t taskId, const char** result); /* 88 */
HALVORING_API int32_t BackRecord_OskelmDelBackupRecord(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                                       int64_t taskId); /* 89 */

/* NVR operation: defaults 0 / 6 / 6 / 30 s. */
HALVORING_API int32_t NvrOp_CreateInstance(void** out);                  /* 51 */
HALVORING_API int32_t NvrOp_DestroyInstance(void* handle);               /* 52: -3 */
HALVORING_API int32_t NvrOp_SetTimeOut(void* handle, int32_t linkType, int32_t connectTimeOut,
                                       int32_t sendTimeOut, int32_t recvTimeOut); /* 53 */
HALVORING_API int32_t NvrOp_SetHttps(void* handle, int32_t https);       /* 54: -3 */
HALVORING_API int32_t NvrOp_DelRecord(void* handle, const char* nvrIp, int32_t nvrPort, const char* inputXml); /* 55 */

/* Storage service: defaults 0 / 6 / 6 / 30 s. */
HALVORING_API int32_t StoreService_CreateInstance(void** out);           /* 128 */
HALVORING_API int32_t StoreService_DestroyInstance(void* handle);        /* 129: 2 */
HALVORING_API int32_t StoreService_SetTimeOut(void* handle, int32_t linkType, int32_t connectTimeOut,
                                              int32_t sendTimeOut, int32_t recvTimeOut); /* 131 */
HALVORING_API int32_t SearchRecord_SetHttps(void* handle, int32_t https); /* 125: 2 */

/* Unified storage service (handle of 128). NULL handle 2; NULL address or
 * XML, a port of 0 or below (118: below 0), an unusable XML or an address
 * that is not a host 1; otherwise the operation's code: 1001 bad request
 * part, 1002 the service unreachable, 1003 no TLS context, 5002-5006 and
 * 12019 the operation's failures. 123 folds like the old families: -3 input,
 * -2 kept, everything else -1. */
HALVORING_API int32_t SearchRecord_DirectSearchPcnvrRecord(void* handle, const char* drumtalIp, int32_t drumtalPort,
    const char* queryXml, const char** queryResult); /* 118 */
HALVORING_API int32_t SearchRecord_FindCameraRecord(void* handle, const char* drumtalIp, int32_t drumtalPort,
    const char* queryXml, const char** queryResult); /* 119 */
HALVORING_API int32_t SearchRecord_LockCameraRecord(void* handle, const char* drumtalIp, int32_t drumtalPort,
    const char* inputXml); /* 120 */
HALVORING_API int32_t SearchRecord_ManualRecord(void* handle, const char* drumtalIp, int32_t drumtalPort,
    const char* inputXml); /* 121 */
HALVORING_API int32_t SearchRecord_SearchCameraRecord(void* handle, const char* drumtalIp, int32_t drumtalPort,
    const char* queryXml, const char** queryResult); /* 122 */
HALVORING_API int32_t SearchRecord_SearchRecordMonthly(void* handle, const char* drumtalIp, int32_t drumtalPort,
    const char* queryXml, const char** queryResult); /* 123 */
HALVORING_API int32_t SearchRecord_SearchSmartRecord(void* handle, const char* drumtalIp, int32_t drumtalPort,
    const char* queryXml, const char** queryResult); /* 124 */
HALVORING_API int32_t SearchRecord_UnLockCameraRecord(void* handle, const char* drumtalIp, int32_t drumtalPort,
    const char* inputXml); /* 126 */
HALVORING_API int32_t SearchReocrd_GetCameraStream(void* handle, const char* drumtalIp, int32_t drumtalPort,
    const char* queryXml, const char** queryResult); /* 127 */

/* eNVR pass-back: defaults 0 / 6 / 6 / 30 s; time-outs stored unchecked. */
HALVORING_API int32_t EnvrPassBack_CreateInstance(void** out);           /* 90 */
HALVORING_API int32_t EnvrPassBack_DestroyInstance(void* handle);        /* 91: -1 */
HALVORING_API int32_t EnvrPassBack_SetTimeOut(void* handle, int32_t linkType, int32_t connectTimeOut,
                                              int32_t sendTimeOut, int32_t recvTimeOut); /* 92: -1 */
HALVORING_API int32_t EnvrPassBack_SetHttps(void* handle, int32_t https); /* 93: -1 */
HALVORING_API const char* EnvrPassBack_GetLastErrorInfo(void* handle);   /* 100: "" */
/* eNVR/CVR pass-back: -3 for a NULL argument or a port of 0 or less; -3 also for an unreadable set
   document, -1 for the other documents. */
HALVORING_API int32_t EnvrPassBack_SetPassBackManualRecord(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                                           const char* inputXml, const char** result); /* 94 */
HALVORING_API int32_t EnvrPassBack_CheckPassBackManualExecutable(void* handle, const char* drumtalIp,
                                                                 int32_t drumtalPort, const char* inputXml,
                                                                 const char** result); /* 95 */
HALVORING_API int32_t EnvrPassBack_SetPassBackManualRecordStreamInfo(void* handle, const char* drumtalIp,
                                                                     int32_t drumtalPort,
                                                                     const char* inputXml); /* 96 */
HALVORING_API int32_t EnvrPassBack_GetPassBackManualRecord(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                                           const char* inputXml, const char** result); /* 97 */
HALVORING_API int32_t EnvrPassBack_ControlPassBackManualRecord(void* handle, const char* drumtalIp,
                                                               int32_t drumtalPort, const char* inputXml); /* 98 */
HALVORING_API int32_t EnvrPassBack_DeletePassBackManualRecord(void* handle, const char* drumtalIp,
                                                              int32_t drumtalPort, const char* inputXml); /* 99 */

/* Oskelm pass-back: defaults 0 / 6 / 6 / 30 s; time-outs stored unchecked. */
HALVORING_API int32_t OskelmPassBack_CreateInstance(void** out);         /* 101 */
HALVORING_API int32_t OskelmPassBack_DestroyInstance(void* handle);      /* 102: -1 */
HALVORING_API int32_t OskelmPassBack_SetTimeOut(void* handle, int32_t linkType, int32_t connectTimeOut,
                                                int32_t sendTimeOut, int32_t recvTimeOut); /* 103: -1 */
HALVORING_API int32_t OskelmPassBack_SetHttps(void* handle, int32_t https); /* 104: -1 */
HALVORING_API const char* OskelmPassBack_GetLastErrorInfo(void* handle); /* 108: "" */
/* Pass-back plans: NULL handle -1; -3 for bad input; results stay valid until the next call. */
HALVORING_API int32_t OskelmPassBack_SetPassBackManualRecord(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                                             const char* inputXml, const char** result); /* 105 */
HALVORING_API int32_t OskelmPassBack_GetPassBackManualRecordStatus(void* handle, const char* drumtalIp,
                                                                   int32_t drumtalPort, const char* inputXml,
                                                                   const char** result); /* 106 */
HALVORING_API int32_t OskelmPassBack_StopPassBackManualRecord(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                                              const char* inputXml); /* 107 */

#ifdef __cplusplus
}
#endif

#endif /* HALVORING_H */
