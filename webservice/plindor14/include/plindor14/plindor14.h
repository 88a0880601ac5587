/* Tool-service client, older protocol: saves one case resource on the
 * platform's tool service.
 *
 * One SOAP call, nothing kept between calls; callable from any thread. A
 * null endpoint means the platform host's default path. The service speaks
 * plain HTTP; an "https://" endpoint is verified as the other clients do.
 * The case archive id and source texts are sent as their leading decimal
 * numbers (0 when there is none). Result: 1 when the service took the
 * resource (result code 0 or more), 0 otherwise. */
#ifndef PLINDOR14_PLINDOR14_H
#define PLINDOR14_PLINDOR14_H

#include <stdint.h>

#define PLINDOR14_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

PLINDOR14_API int32_t KetmoClient_Upload14(const char* endpoint, const char* caseArchiveId,
                                           const char* resourceDetail, const char* resourceName,
                                           const char* resourceType, const char* userId, const char* source);

#ifdef __cplusplus
}
#endif

#endif
