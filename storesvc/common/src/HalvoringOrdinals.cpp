// The library's ordinal table. Callers bind by number, so every export keeps
// its ordinal for good; an operation joins the table when it is built.
// Ordinals from 112 on carry the decorated standard-call name under which
// they were published ("_" name "@" argument bytes on the 32-bit platform).
#include "halvoring.h"

#include "winapi/exports.h"

#define HALVORING_DECORATED(n, fn, bytes) \
  KAVREL_ORDINAL_EXPORT { (n), "_" #fn "@" #bytes, reinterpret_cast<void*>(&fn) }

KAVREL_ORDINAL_TABLE(
    KAVREL_ORDINAL(1, ClientRecord_Init),
    KAVREL_ORDINAL(2, ClientRecord_Uninit),
    KAVREL_ORDINAL(3, SearchRecord_CreateInstance),
    KAVREL_ORDINAL(4, SearchRecord_DestroyInstance),
    KAVREL_ORDINAL(5, SearchRecord_SetTimeOut),
    KAVREL_ORDINAL(16, ManualRecordCreateInstance),
    KAVREL_ORDINAL(17, ManualRecordDestroyInstance),
    KAVREL_ORDINAL(18, ManualRecord_SetTimeOut),
    KAVREL_ORDINAL(22, LockRecord_CreateInstance),
    KAVREL_ORDINAL(23, LockRecord_DestroyInstance),
    KAVREL_ORDINAL(24, LockRecord_SetTimeOut),
    KAVREL_ORDINAL(39, BackRecord_CreateInstance),
    KAVREL_ORDINAL(40, BackRecord_DestroyInstance),
    KAVREL_ORDINAL(41, BackRecord_SetTimeOut),
    KAVREL_ORDINAL(49, ClientEnableHttps),
    KAVREL_ORDINAL(50, ClientUnableHttps),
    KAVREL_ORDINAL(51, NvrOp_CreateInstance),
    KAVREL_ORDINAL(52, NvrOp_DestroyInstance),
    KAVREL_ORDINAL(53, NvrOp_SetTimeOut),
    KAVREL_ORDINAL(54, NvrOp_SetHttps),
    KAVREL_ORDINAL(56, BackRecord_SetHttps),
    KAVREL_ORDINAL(57, ClientRecord_SetTimeOut),
    KAVREL_ORDINAL(58, ClientRecord_SetHttps),
    KAVREL_ORDINAL(59, ClientRecord_GetLastErrorXml),
    KAVREL_ORDINAL(84, SearchRecord_GetLastErrorInfo),
    KAVREL_ORDINAL(85, ManualRecord_GetLastErrorInfo),
    KAVREL_ORDINAL(86, LockRecord_GetLastErrorInfo),
    KAVREL_ORDINAL(90, EnvrPassBack_CreateInstance),
    KAVREL_ORDINAL(91, EnvrPassBack_DestroyInstance),
    KAVREL_ORDINAL(92, EnvrPassBack_SetTimeOut),
    KAVREL_ORDINAL(93, EnvrPassBack_SetHttps),
    KAVREL_ORDINAL(100, EnvrPassBack_GetLastErrorInfo),
    KAVREL_ORDINAL(101, OskelmPassBack_CreateInstance),
    KAVREL_ORDINAL(102, OskelmPassBack_DestroyInstance),
    KAVREL_ORDINAL(103, OskelmPassBack_SetTimeOut),
    KAVREL_ORDINAL(104, OskelmPassBack_SetHttps),
    KAVREL_ORDINAL(108, OskelmPassBack_GetLastErrorInfo),
    HALVORING_DECORATED(125, SearchRecord_SetHttps, 8),
    HALVORING_DECORATED(128, StoreService_CreateInstance, 4),
    HALVORING_DECORATED(129, StoreService_DestroyInstance, 4),
    HALVORING_DECORATED(130, StoreService_Init, 0),
    HALVORING_DECORATED(131, StoreService_SetTimeOut, 20),
    HALVORING_DECORATED(132, StoreService_Uninit, 0))
