/* Single-sign-on client: service tickets, login by service ticket and
 * token verification on the platform's single-sign-on service.
 *
 * Every function makes one SOAP call and keeps nothing between calls; it may
 * run on any thread. A null endpoint means the platform host's default path.
 * Results: 0 success; -1 the call failed (no session, transport error, SOAP
 * fault); -2 an answer arrived but carries no usable result. Output buffers
 * belong to the caller: `len` is the capacity of each including the
 * terminator; values are cut to len - 1 characters and always terminated,
 * and nothing is written on failure. Texts written are in the ANSI code page
 * (GBK). */
#ifndef PELLWICK_PELLWICK_H
#define PELLWICK_PELLWICK_H

#include <stdint.h>

#define PELLWICK_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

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
