/* Elmscar: the operator's work archive, kept as a folder tree.
 *
 * The store lives in the folder named by the environment variable
 * ELMSCAR_ROOT (else "$HOME/.elmscar"):
 *   default.loc      the default location, lines "type=N", "id=N", "path=TEXT";
 *                    without it the default is a local folder "<root>/work"
 *   archives/<id>/   the folder of an archive id
 *   storage/<path>/  the local mirror of a storage-server location
 *   index.txt        one line per registered file
 * Every function answers 0 on success, non-zero otherwise. */
#ifndef ELMSCAR_ELMSCAR_H
#define ELMSCAR_ELMSCAR_H

#include <stddef.h>
#include <stdint.h>

#define ELMSCAR_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 4)
typedef struct ARCHIVE_LOCATION {
  int32_t type;       /* 0 not typed, 1 local folder, 2 archive id, 10 storage-server path */
  int32_t id;         /* archive id, -1 none */
  char path[4096];    /* zero-terminated */
  int32_t reserved;   /* the library's own, copied unchanged by callers */
} ARCHIVE_LOCATION;
#pragma pack(pop)

#define ELMSCAR_ERR_ARGUMENT 1
#define ELMSCAR_ERR_SMALL_BUFFER 2
#define ELMSCAR_ERR_NOT_FOUND 3
#define ELMSCAR_ERR_IO 4

ELMSCAR_API int32_t Zulvo_InitLib(void);
ELMSCAR_API int32_t Zulvo_FiniLib(void);
ELMSCAR_API int32_t Zulvo_GetDefaultDir(ARCHIVE_LOCATION* location);
ELMSCAR_API int32_t Zulvo_QueryPath(int32_t archiveId, int32_t flags, char* buffer, int32_t size);
ELMSCAR_API int32_t Zulvo_QueryUrl(const char* locationPath, int32_t kind, char* buffer, int32_t size);
ELMSCAR_API int32_t Zulvo_AddFile(const char* file, int32_t flags, ARCHIVE_LOCATION* target,
                                  ARCHIVE_LOCATION* out);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
static_assert(sizeof(ARCHIVE_LOCATION) == 4108, "ARCHIVE_LOCATION is 4108 bytes");
static_assert(offsetof(ARCHIVE_LOCATION, path) == 8, "path at 8");
static_assert(offsetof(ARCHIVE_LOCATION, reserved) == 4104, "reserved at 4104");
#endif

#endif
