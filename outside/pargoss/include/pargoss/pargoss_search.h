/* The access-gateway client's searches: smart and event record searches,
 * picture searches, traffic data and traffic flow (read chunk by chunk),
 * image detection and pictures by name.
 *
 * A search handle (0 or more) belongs to the login it was started on; a
 * logout ends the searches of its login. Parameter texts are passed as the
 * caller's bytes with their length including the terminating zero.
 *
 * Next-chunk calls fill the caller's buffer with one zero-terminated text
 * and its length. When no chunk is returned they answer -1 and
 * PARGOSS_GetLastError tells why: PARGOSS_ERR_NOT_READY (ask again later),
 * PARGOSS_ERR_NO_MORE_DATA (the search has delivered everything) or a
 * failure (connection, gateway error; PARGOSS_ERR_BUFFER_SMALL when the chunk
 * does not fit the caller's buffer: that chunk is dropped). */
#ifndef PARGOSS_PARGOSS_SEARCH_H
#define PARGOSS_PARGOSS_SEARCH_H

#include "pargoss/pargoss_client.h"

#ifdef __cplusplus
extern "C" {
#endif

#define PARGOSS_ERR_NO_MORE_DATA 1012
#define PARGOSS_ERR_NOT_READY 1013
#define PARGOSS_ERR_BUFFER_SMALL 1014

#define PARGOSS_DETECT_PICTURES 64
#define PARGOSS_DETECT_PICTURE_SIZE 152

#pragma pack(push, 1)

/* The detection parameters: the parameter text and three words of the caller
 * (on x86-64 the text's address takes 8 bytes where it took 4). */
typedef struct PARGOSS_DETECT_PARAM {
  const char* paramXml;
  int32_t value[3];
} PARGOSS_DETECT_PARAM;

typedef struct PARGOSS_DETECT_PICTURE {
  int32_t value[2]; /* the caller's first two words of the picture */
  uint8_t reserved[PARGOSS_DETECT_PICTURE_SIZE - 8];
} PARGOSS_DETECT_PICTURE;

/* Where the detection answer goes: a text of at most resultSize bytes, its
 * length in *resultLength. */
typedef struct PARGOSS_DETECT_RESULT {
  char* result;
  int32_t resultSize;
  int32_t* resultLength;
  PARGOSS_DETECT_PICTURE pictures[PARGOSS_DETECT_PICTURES];
} PARGOSS_DETECT_RESULT;

#pragma pack(pop)

/* Smart and event record searches. Next: 0 a chunk and more may follow, 1 the
 * last chunk, -1 none (see above). */
PARGOSS_API int32_t PARGOSS_SmartSearchRecordFilesEx(int32_t login, const char* param, int32_t length);
PARGOSS_API int32_t PARGOSS_SmartSearchNextRecordFileEx(int32_t search, char* buffer, int32_t size,
                                                        int32_t* length);
PARGOSS_API int32_t PARGOSS_CloseSmartSearchRecordEx(int32_t search);
PARGOSS_API int32_t PARGOSS_FindRecordFilesByEvent(int32_t login, const char* param, int32_t length);
PARGOSS_API int32_t PARGOSS_FindNextRecordFilesByEvent(int32_t search, char* buffer, int32_t size,
                                                       int32_t* length);
PARGOSS_API int32_t PARGOSS_CloseFindRecordByEvent(int32_t search);

/* Picture searches, traffic data and traffic flow. Next: 0 with a chunk, or -1. */
PARGOSS_API int32_t PARGOSS_SmartSearchPicture(int32_t login, const char* param, int32_t length, int32_t value1,
                                               int32_t value2);
PARGOSS_API int32_t PARGOSS_SmartSearchNextPicture(int32_t search, char* buffer, int32_t size, int32_t* length);
PARGOSS_API int32_t PARGOSS_CloseSmartSearchPicture(int32_t search);
PARGOSS_API int32_t PARGOSS_FindTrafficData(int32_t login, const char* param, int32_t length);
PARGOSS_API int32_t PARGOSS_FindNextTrafficData(int32_t search, char* buffer, int32_t size, int32_t* length);
PARGOSS_API int32_t PARGOSS_CloseFindTrafficData(int32_t search);
PARGOSS_API int32_t PARGOSS_FindTrafficFlow(int32_t login, const char* param, int32_t length);
PARGOSS_API int32_t PARGOSS_FindNextTrafficFlow(int32_t search, char* buffer, int32_t size, int32_t* length);
PARGOSS_API int32_t PARGOSS_CloseFindTrafficFlow(int32_t search);

/* 0 with the answer in the result record, or -1 (PARGOSS_ERR_BUFFER_SMALL when
 * the answer does not fit). */
PARGOSS_API int32_t PARGOSS_DetectImage(int32_t login, const PARGOSS_DETECT_PARAM* param,
                                        PARGOSS_DETECT_RESULT* result);
/* 0 with the picture in the buffer and its size in *returned, or -1
 * (PARGOSS_ERR_BUFFER_SMALL when it does not fit; nothing is written then). */
PARGOSS_API int32_t PARGOSS_GetPictureByName(int32_t login, const char* param, int32_t length, char* buffer,
                                             int32_t size, int32_t* returned);

#ifdef __cplusplus
}

static_assert(sizeof(PARGOSS_DETECT_PICTURE) == 152);
static_assert(sizeof(PARGOSS_DETECT_PARAM) == 20);
static_assert(offsetof(PARGOSS_DETECT_RESULT, pictures) == 20);
#endif

#endif /* PARGOSS_PARGOSS_SEARCH_H */
