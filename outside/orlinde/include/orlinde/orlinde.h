/* The sound library: sound cards, capture and playback handles.
 *
 * A capture handle reads the microphone, encodes it in the codec given to
 * ORLINDE_RegisterOutputDataCallBack and hands each encoded frame to that
 * callback on a thread of the library, until ORLINDE_StopCapture returns.
 * A playback handle decodes the stream data it is given in the codec of
 * ORLINDE_OpenStream and plays it.
 *
 * Where the sound goes is a setting (environment variables):
 *   KAVREL_SOUND_DEVICE          "file", or the ALSA device name; unset: the
 *                                ALSA "default" device when the machine has a
 *                                sound card, files otherwise
 *   KAVREL_SOUND_CAPTURE_FILE    the prepared audio file that file capture
 *                                plays as the microphone, paced in real time
 *   KAVREL_SOUND_PLAYBACK_FILE   the WAV file that file playback writes
 *
 * Every call answers ORLINDE_OK on success and ORLINDE_FAIL otherwise;
 * ORLINDE_GetLastError then tells why. */
#ifndef ORLINDE_ORLINDE_H
#define ORLINDE_ORLINDE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ORLINDE_OK 1
#define ORLINDE_FAIL (-1)

/* Error numbers of ORLINDE_GetLastError. */
#define ORLINDE_ERR_NONE 0
#define ORLINDE_ERR_BAD_ARGUMENT 1
#define ORLINDE_ERR_BAD_HANDLE 2
#define ORLINDE_ERR_NO_CARD 3
#define ORLINDE_ERR_DEVICE 4
#define ORLINDE_ERR_CODEC 5
#define ORLINDE_ERR_STATE 6

/* Codec numbers. */
#define ORLINDE_CODEC_G711A 1
#define ORLINDE_CODEC_G711U 2
#define ORLINDE_CODEC_G722 3
#define ORLINDE_CODEC_G726 4
#define ORLINDE_CODEC_MPEG2 5
#define ORLINDE_CODEC_PCM 7
#define ORLINDE_CODEC_AAC 9

#pragma pack(push, 1)

typedef struct ORLINDE_SOUNDCARD_INFO {
  char name[128];   /* shown name */
  char device[64];  /* ALSA device name, or "file" */
  int32_t index;    /* card number, from 1 */
  int32_t channels;
  int32_t sampleRate;
  uint8_t reserved[16];
} ORLINDE_SOUNDCARD_INFO;

/* One encoded frame; valid during the callback only. */
typedef struct ORLINDE_FRAME {
  const void* data;
  int32_t length;
} ORLINDE_FRAME;

#pragma pack(pop)

typedef void (*ORLINDE_OutputDataCallBack)(const ORLINDE_FRAME* frame, void* user);

int32_t ORLINDE_GetSoundCardNum(int32_t* count);
int32_t ORLINDE_GetOneSoundCardInfo(int32_t card, ORLINDE_SOUNDCARD_INFO* info);
int32_t ORLINDE_CreatePlayHandle(int32_t* handle, const ORLINDE_SOUNDCARD_INFO* card);
int32_t ORLINDE_CreateCaptureHandle(int32_t* handle, const ORLINDE_SOUNDCARD_INFO* card);
int32_t ORLINDE_RegisterOutputDataCallBack(int32_t handle, int32_t codec, ORLINDE_OutputDataCallBack callback,
                                           void* user);
int32_t ORLINDE_StartCapture(int32_t handle);
/* Returns after the last frame callback of the handle has returned. */
int32_t ORLINDE_StopCapture(int32_t handle);
int32_t ORLINDE_ReleaseCaptureHandle(int32_t handle);
int32_t ORLINDE_OpenStream(int32_t handle, int32_t codec);
int32_t ORLINDE_StartPlay(int32_t handle);
int32_t ORLINDE_InputStreamData(int32_t handle, const void* data, int32_t length);
int32_t ORLINDE_StopPlay(int32_t handle);
int32_t ORLINDE_ReleasePlayHandle(int32_t handle);
/* The error number of the handle's last failed call (any handle number for
 * calls that have none). */
int32_t ORLINDE_GetLastError(int32_t handle);

#ifdef __cplusplus
}
static_assert(sizeof(ORLINDE_SOUNDCARD_INFO) == 220);
#endif

#endif
