/* Single-sign-on client: the web-form login by user name and password,
 * service tickets, login by service ticket and token verification on the
 * platform's single-sign-on service.
 *
 * Every function makes one SOAP call and keeps nothing between calls; it may
 * run on any thread. A null endpoint means the platform host's default path.
 * Results of the SOAP functions: 0 success; -1 the call failed (no session, transport error, SOAP
 * fault); -2 an answer arrived but carries no usable result. Output buffers
 * belong to the caller: `len` is the capacity of each including the
 * terminator; values are cut to at most len - 1 bytes after their last
 * whole character and always terminated, and nothing is written on failure.
 * A null buffer or a `len` below 1 fails with -1 before anything is sent.
 * Texts written are in the ANSI code page (GBK). */
#ifndef PELLWICK_PELLWICK_H
#define PELLWICK_PELLWICK_H

#include <stdbool.h>
#include <stdint.h>

#define PELLWICK_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Logs in on the single-sign-on server's login form ("host:port", https
 * or http) as a browser would and writes the granting ticket into tgtOut
 * (cut to tgtLen - 1 characters). `user` is in the ANSI code page;
 * `password` is clear text, or its first digest when `passwordIsDigest`;
 * `newMode` selects the newer login page. 0 on success, -1 on any failure
 * (tgtOut untouched). */
PELLWICK_API int32_t CAS_LoginByPwd(const char* server, bool https, const char* user, const char* password,
                                    const char* clientIP, const char* clientMAC, char* tgtOut, int32_t tgtLen,
                                    bool newMode, bool passwordIsDigest);

/* A service ticket for the granting ticket `tgt`. */
PELLWICK_API int32_t CAS_ApplyST(const char* endpoint, const char* tgt, char* serviceTicketOut, int32_t len);

/* Logs in with a service ticket: the user id and the granting ticket. */
PELLWICK_API int32_t CAS_LoginByST(const char* endpoint, const char* serviceTicket, char* userIdOut, char* tgcOut,
                                   int32_t len);

/* Verifies a token: the first and the last "&"-separated part of the user
 * information (the whole value into both when it has no "&"). */
PELLWICK_API int32_t CAS_VerifyToken(const char* endpoint, const char* token, char* firstOut, char* lastOut,
                                     int32_t len);

#ifdef __cplusplus
}
#endif

#endif
