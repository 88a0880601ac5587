/* Operation-log client: writes one operation-log record to the platform.
 *
 * One SOAP call per record, nothing kept between calls, no retry; callable
 * from any thread. A null endpoint means the platform host's default path.
 * Texts are sent as given (the caller passes UTF-8); a null text leaves its
 * element out. The record's creation and update times are the time of the
 * call. */
#ifndef KESTROW_KESTROW_H
#define KESTROW_KESTROW_H

#include <stdint.h>

#define KESTROW_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* 0 when the service took the record, -1 on any failure. */
KESTROW_API int32_t kestrow(const char* endpoint, const char* appCode, const char* userId, const char* operatorName,
                            const char* operatorOrgId, const char* ip, const char* mac,
                            const char* operatorObjectType, const char* operatorObjectKeys,
                            const char* operatorObjectValues, const char* content, const char* business,
                            const char* act, int32_t operateResult);

#ifdef __cplusplus
}
#endif

#endif
