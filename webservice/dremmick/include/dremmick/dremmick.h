/* Resource client: the dynamic resource search of the platform's resource
 * service ("TVWALL_INFO", "CAMERA_INFO", "DEVICE_INFO", ...).
 *
 * Every function makes one SOAP call and keeps nothing between calls; it may
 * run on any thread. A null endpoint means the platform host's default path.
 * The answer text is handed over whole, in the ANSI code page (GBK), and is
 * freed with ZembrikClient_FreeSearchResult. */
#ifndef DREMMICK_DREMMICK_H
#define DREMMICK_DREMMICK_H

#define DREMMICK_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Resources of `typeCode` visible to the user of the service ticket;
 * `originalIndexCode` narrows the search and may be null. Null texts of
 * the ticket, user and type are sent empty. A new text (empty when the
 * answer has none), or null when the call fails. */
DREMMICK_API char* ZembrikClient_FindDynRes(const char* endpoint, const char* serviceTicket, const char* userId,
                                            const char* typeCode, const char* originalIndexCode);

/* The resource record of one camera. */
DREMMICK_API char* ZembrikClient_SearchCameraByIndexCode(const char* endpoint, const char* cameraIndexCode);

/* Frees a text of the two searches; null is ignored. */
DREMMICK_API void ZembrikClient_FreeSearchResult(char* text);

#ifdef __cplusplus
}
#endif

#endif
