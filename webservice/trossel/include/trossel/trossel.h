/* User service client: a user's record and authorisation codes.
 *
 * Every function makes one SOAP call and keeps nothing between calls; it may
 * run on any thread. A null endpoint means the platform host's default path.
 * Texts handed out are in the ANSI code page (GBK) and are freed with
 * trossel_Free. */
#ifndef TROSSEL_TROSSEL_H
#define TROSSEL_TROSSEL_H

#include <stdint.h>

#define TROSSEL_API __attribute__((visibility("default")))

#ifdef __cplusplus
#define TROSSEL_REF(T) T&
extern "C" {
#else
#define TROSSEL_REF(T) T*
#endif

/* The user record, zero-filled by the caller (450 bytes). */
typedef struct USER_INFO {
  char name[128];
  char pwd[128]; /* a secret: never logged or shown */
  char orgIndexCode[33];
  char deptIndexCode[33];
  char code[128];
} USER_INFO;

/* Login information of trossel_getautocode (544 bytes, filled by the caller). */
typedef struct AUTOLOGIN_INFO {
  char tgc[256]; /* the caller's ticket-granting cookie; not read here */
  char ipAddress[32];
  char macAddress[256];
} AUTOLOGIN_INFO;

/* Fills the five fields of `info` from the user record of `userId`.
 * 0 on success; -1 when the call fails or the answer holds no record
 * (`info` is then untouched). */
TROSSEL_API int32_t trossel_getbyid(const char* endpoint, const char* userId, TROSSEL_REF(USER_INFO) info);

/* The authorisation codes of `userId` for `appCode` ("app_code_all" for all),
 * sending the address and MAC of `info` when it is not null. A new text
 * (empty when the answer carries none), or null when the call fails. */
TROSSEL_API char* trossel_getautocode(const char* endpoint, const char* userId, const char* appCode,
                                      const AUTOLOGIN_INFO* info);

/* Frees a text of trossel_getautocode; null is ignored. */
TROSSEL_API void trossel_Free(char* text);

#ifdef __cplusplus
}
#endif

#endif
