/* Video-management client: stream and recording parameters of cameras,
 * resource lists, PTZ presets.
 *
 * Every function makes one SOAP call and keeps nothing between calls; it may
 * run on any thread. A null endpoint means the platform host's default path.
 * Texts handed out are in the ANSI code page (GBK); a text handed back
 * through `char**` is freed with VmsCuClient_FreeBuf. When the answer text is
 * empty nothing is allocated and the pointer keeps the caller's value (set it
 * to null first). Net zone texts are read as their leading decimal number
 * (0 when there is none). On failure nothing is written. */
#ifndef GEMMROTH_GEMMROTH_H
#define GEMMROTH_GEMMROTH_H

#include <stdint.h>

#define GEMMROTH_API __attribute__((visibility("default")))

#ifdef __cplusplus
#include <string>
extern "C" {
#endif

/* A preset or cruise-path record of the client. */
typedef struct CMS_PRESETINFO {
  int32_t num;   /* preset number; -1 for a new one */
  char name[64]; /* ANSI code page, at most 63 characters */
  int32_t flag;  /* the caller's; not read here */
  int32_t type;  /* preset operation type */
  struct CMS_PRESETINFO* next; /* the caller's chain; not read here */
} CMS_PRESETINFO;

/* Live-view parameters of the cameras (an XML text). 0 when the call
 * succeeded, -1 otherwise. */
GEMMROTH_API int32_t VmsCuClient_GetPlayRealParam(const char* endpoint, const char* cameraIndexCodes,
                                                  const char* netZoneId, char** out);

/* Playback parameters of the cameras (an XML text). 0 when the call
 * succeeded, -1 otherwise. */
GEMMROTH_API int32_t VmsCuClient_GetPlayBackParam(const char* endpoint, const char* cameraIndexCodes,
                                                  const char* netZoneId, char** out);

/* The resource list of a resource (an XML text). 0 when the answer carries
 * a result, -1 otherwise. */
GEMMROTH_API int32_t VmsCuClient_GetResourceList(const char* endpoint, const char* resourceIndexCode,
                                                 const char* resourceTypeCode, const char* netZoneId, char** out);

/* Frees a text of the three queries above; null is ignored. */
GEMMROTH_API void VmsCuClient_FreeBuf(char* text);

#ifdef __cplusplus
}

/* The two preset functions take the client's string objects; they reach
 * "http[s]://<serverAddress>:<port>/vms/services/CuService". */

/* The presets (type 0) or cruise paths (type 1) of a camera: 0 with the
 * answer text in `answer`, -1 otherwise (`answer` untouched). */
extern "C" GEMMROTH_API int32_t VmsCuClient_GetPresetInfo(std::string cameraIndexCode, std::string serverAddress,
                                                          int32_t port, bool https, int32_t type,
                                                          std::string& answer);

/* Saves a preset: its number, its name (sent in UTF-8) and its type. 0 when
 * the service answered with a result, -1 otherwise. */
extern "C" GEMMROTH_API int32_t VmsCuClient_AddPreset(std::string cameraIndexCode, std::string serverAddress,
                                                      int32_t port, bool https, CMS_PRESETINFO& preset);
#endif

#endif
