/* The stream re-packer: a stream opened with its header is handed back, in
 * the transfer format, block by block to the output callback, on the thread
 * that fed it. The format here is the input's own (MPEG-TS or PS), which a
 * decoder takes as it is and which survives a repeated header. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* type 1 = the stream header, 2 = stream data. */
typedef void (*PPLAY_TransFormatCB)(int32_t handle, int32_t type, void* data, int32_t length, void* user);

int PPLAY_Init(void);
int PPLAY_Fini(void);
/* A play handle (1 or more), -1 when none is left. */
int32_t PPLAY_GetPlayHandle(int32_t reserved);
int PPLAY_FreePlayHandle(int32_t handle);
/* 1 = stream mode (data fed as it comes). */
int PPLAY_SetStreamOpenMode(int32_t handle, int32_t mode);
int PPLAY_SetTransFormatCallback(int32_t handle, PPLAY_TransFormatCB callback, void* user);
/* Opens the stream with its header; the header goes out as block type 1. */
int PPLAY_OpenStream(int32_t handle, const uint8_t* header, uint32_t length, uint64_t bufferSize);
/* Data of an open stream, out as block type 2. */
int PPLAY_InputStreamData(int32_t handle, const uint8_t* data, uint32_t length, uint32_t reserved);

#ifdef __cplusplus
}
#endif
