/* Application-system client: the client's application domain, the
 * application servers of a domain and the stream service of a camera.
 *
 * Every function makes its own SOAP session and keeps nothing between calls;
 * it may run on any thread. A null endpoint means the platform host's
 * default path. Texts handed out, and the texts of the records, are in the
 * ANSI code page (GBK). */
#ifndef KELVARN_KELVARN_H
#define KELVARN_KELVARN_H

#include <stdint.h>

#define KELVARN_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* One application server (664 bytes). Texts are terminated and cut to 63
 * characters; the fields stand in alphabetical order. */
typedef struct app_server_s {
  char appCode[64];
  char appTypeCode[64]; /* "vms", "wembar", ... */
  char code[64];
  int64_t createTime;   /* seconds since 1970-01-01 UTC */
  char domainCode[64];
  char httpPort[64];
  char https[64];       /* the server's "https" extended field: its HTTPS port, or "" */
  char ip[64];
  int32_t persist;
  char protocol[64];
  char remark[64];
  char serverPort[64];
  int32_t status;
  int64_t updateTime;   /* seconds since 1970-01-01 UTC */
} app_server_s;

/* The domain code for `query`: a new text (empty when the answer has none),
 * or null when the call fails. Free with ZembrikRmoteAppClient__FreeDomainCode. */
KELVARN_API char* ZembrikRmoteAppClient__GetDomainCode(const char* endpoint, const char* query);
KELVARN_API void ZembrikRmoteAppClient__FreeDomainCode(char* text);

/* The application servers of `domainCode`, with their "https" extended
 * field where the service offers it. Returns their number with *out a new
 * array of that many records (an array of none for 0), or -1 on failure
 * (*out untouched). A server without application code or type has an
 * all-zero record. Free with ZembrikRmoteAppClient__FreeAllApp. */
KELVARN_API int32_t ZembrikRmoteAppClient__GetAllAppByDomainCode(const char* endpoint, const char* domainCode,
                                                                 app_server_s** out);
KELVARN_API void ZembrikRmoteAppClient__FreeAllApp(app_server_s* servers);

/* The stream service of a camera: 0 with appCode, appTypeCode, ip and
 * serverPort (the service's HTTP port) written into `out`, whose other
 * fields stay as they were; -1 on failure (`out` untouched). */
KELVARN_API int32_t ZembrikRmoteAppClient__FindStreamAppService(const char* endpoint, const char* cameraIndexCode,
                                                                const char* domainCode, app_server_s* out);

#ifdef __cplusplus
}
#endif

#endif
