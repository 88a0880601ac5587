/* Tool-service client, current protocol: saves a text and writes tool log
 * records on the platform's tool service.
 *
 * Every function makes one SOAP call and keeps nothing between calls; it may
 * run on any thread. A null endpoint means the platform host's default path.
 * The service speaks plain HTTP; an "https://" endpoint is verified as the
 * other clients do. Results: 1 when the service took the request (result
 * code 0 or more), 0 otherwise. */
#ifndef PLINDOR_PLINDOR_H
#define PLINDOR_PLINDOR_H

#include <stdint.h>

#define PLINDOR_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

PLINDOR_API int32_t KetmoClient_Upload(const char* endpoint, const char* text);

PLINDOR_API int32_t KetmoClient_WriteLog(const char* endpoint, const char* code, const char* ip, const char* mac,
                                         const char* type, const char* desc, const char* business, const char* act);

#ifdef __cplusplus
}
#endif

#endif
