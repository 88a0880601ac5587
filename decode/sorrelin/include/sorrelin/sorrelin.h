/* The decode plug-in: receives live video, recordings and voice talk over
 * RTP/RTCP on UDP, hands the stream to the host through callbacks, writes it
 * to files, plays it (and local recording files) through the player library
 * and sends voice-talk audio.
 *
 * Every function is also found by its ordinal (the number beside it) through
 * the module's ordinal table. A session id is the local UDP port of the
 * session's RTP (RTCP on the next port; the id must be even); only its low 16
 * bits are read. A local-file handle is a positive number from
 * playlocal_start. Failures return -1 and set the last error
 * (SORRELIN_ERR_*, or a player library code when a stream cannot be opened).
 *
 * Threads: the manager scan (about every 3 s) calls the message callback
 * while it holds the session manager's lock, and a stop waits for the
 * session's receive thread, which runs the stream callback and some message
 * callbacks. So a callback must return promptly and must NOT call any
 * function of this plug-in (starting or stopping sessions from a callback
 * deadlocks); hand the work to a thread of the host instead. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SORRELIN_ERR_MANAGER_THREAD 5000
#define SORRELIN_ERR_NO_FILE_NAME 5001
#define SORRELIN_ERR_OPEN_FILE 5002
#define SORRELIN_ERR_CREATE_SESSION 5003
#define SORRELIN_ERR_TIMEOUT 5004
#define SORRELIN_ERR_NO_LOCAL_NAME 5005
#define SORRELIN_ERR_NO_HANDLE 5006
#define SORRELIN_ERR_SPEED_LEVEL 5007
#define SORRELIN_ERR_SEND_RTCP 5008
#define SORRELIN_ERR_PICTURE_SIZE 5100
#define SORRELIN_ERR_PICTURE 5101
#define SORRELIN_ERR_VOLUME 5102
#define SORRELIN_ERR_NO_PORT 5103
#define SORRELIN_ERR_OPEN_LOCAL 5105
#define SORRELIN_ERR_PLAY 5106
#define SORRELIN_ERR_SET_TIME 5107
#define SORRELIN_ERR_REVERSE 5108
#define SORRELIN_ERR_PAUSE 5109
#define SORRELIN_ERR_SOUND_STOP 5110
#define SORRELIN_ERR_SOUND_PLAY 5111
#define SORRELIN_ERR_STREAM_MODE 5112

/* Stream callback types. */
#define SORRELIN_STREAM_HEAD 0
#define SORRELIN_STREAM_DATA 1
#define SORRELIN_STREAM_END 100

/* One decoded YV12 picture, valid during the callback only. The plane slots
 * are pointers (8 bytes on x86-64, so the later fields move by 16 bytes
 * against the 32-bit record); the fields keep their order. */
typedef struct DECODED_FRAME_INFO {
  const uint8_t* pY;
  const uint8_t* pU;
  const uint8_t* pV;
  const uint8_t* pA; /* 0 */
  int32_t pitchY;
  int32_t pitchU;
  int32_t pitchV;
  int32_t pitchA; /* 0 */
  int32_t height;
  int32_t width;
  int32_t frameInterval; /* ms, 0 when the frame rate is unknown */
  int32_t reserved1;
  int32_t reserved2;
} DECODED_FRAME_INFO;

/* The host reads the record by these places (x86-64: 72 bytes). */
#if defined(__x86_64__) || defined(_M_X64)
#ifdef __cplusplus
#define SORRELIN_LAYOUT_ASSERT static_assert
#else
#define SORRELIN_LAYOUT_ASSERT _Static_assert
#endif
SORRELIN_LAYOUT_ASSERT(sizeof(DECODED_FRAME_INFO) == 72, "DECODED_FRAME_INFO size");
SORRELIN_LAYOUT_ASSERT(offsetof(DECODED_FRAME_INFO, pY) == 0, "DECODED_FRAME_INFO.pY");
SORRELIN_LAYOUT_ASSERT(offsetof(DECODED_FRAME_INFO, pU) == 8, "DECODED_FRAME_INFO.pU");
SORRELIN_LAYOUT_ASSERT(offsetof(DECODED_FRAME_INFO, pV) == 16, "DECODED_FRAME_INFO.pV");
SORRELIN_LAYOUT_ASSERT(offsetof(DECODED_FRAME_INFO, pA) == 24, "DECODED_FRAME_INFO.pA");
SORRELIN_LAYOUT_ASSERT(offsetof(DECODED_FRAME_INFO, pitchY) == 32, "DECODED_FRAME_INFO.pitchY");
SORRELIN_LAYOUT_ASSERT(offsetof(DECODED_FRAME_INFO, pitchU) == 36, "DECODED_FRAME_INFO.pitchU");
SORRELIN_LAYOUT_ASSERT(offsetof(DECODED_FRAME_INFO, pitchV) == 40, "DECODED_FRAME_INFO.pitchV");
SORRELIN_LAYOUT_ASSERT(offsetof(DECODED_FRAME_INFO, pitchA) == 44, "DECODED_FRAME_INFO.pitchA");
SORRELIN_LAYOUT_ASSERT(offsetof(DECODED_FRAME_INFO, height) == 48, "DECODED_FRAME_INFO.height");
SORRELIN_LAYOUT_ASSERT(offsetof(DECODED_FRAME_INFO, width) == 52, "DECODED_FRAME_INFO.width");
SORRELIN_LAYOUT_ASSERT(offsetof(DECODED_FRAME_INFO, frameInterval) == 56, "DECODED_FRAME_INFO.frameInterval");
SORRELIN_LAYOUT_ASSERT(offsetof(DECODED_FRAME_INFO, reserved1) == 60, "DECODED_FRAME_INFO.reserved1");
SORRELIN_LAYOUT_ASSERT(offsetof(DECODED_FRAME_INFO, reserved2) == 64, "DECODED_FRAME_INFO.reserved2");
#undef SORRELIN_LAYOUT_ASSERT
#endif

typedef void (*SORRELIN_MSG_CBF)(int32_t session, int32_t message, int32_t value, const char* text, int32_t user);
typedef void (*SORRELIN_STREAM_CBF)(int32_t session, int32_t type, const void* data, int32_t length, int32_t user);
typedef void (*SORRELIN_FRAME_CBF)(int32_t handle, const DECODED_FRAME_INFO* frame, int32_t user);

int32_t download_start(int32_t session, const char* sdp, const char* filePath, int32_t user); /* 2 */
void download_stop(int32_t session);                                                          /* 3 */
int32_t fileplaycurtime_get(int32_t handle);                                                  /* 4 */
int32_t fileplaycurtime_set(int32_t handle, int32_t seconds);                                 /* 5 */
int32_t fileplaytotaltime_get(int32_t handle);                                                /* 6 */
int32_t get_lasterror(void);                                                                  /* 7 */
int32_t media_init(void);                                                                     /* 8 */
int32_t media_terminate(void);                                                                /* 9 */
/* type non-zero: BMP; 0: JPEG. */
int32_t picture_capture(int32_t handle, const char* filePath, int32_t type); /* 10 */
int32_t play_getspecialdata(int32_t handle);                                /* 11 */
int32_t play_pause(int32_t handle);                                         /* 12 */
int32_t play_resetsourcebuffer(int32_t handle);                             /* 13 */
int32_t play_resume(int32_t handle);                                        /* 14 */
int32_t playback_start(uint32_t wnd, int32_t session, const char* sdp, int32_t reserved, int32_t user); /* 15 */
int32_t playback_stop(int32_t session);                                                                 /* 16 */
int32_t playlocal_start(uint32_t wnd, const char* fileName, int32_t user);                              /* 17 */
void playlocal_stop(int32_t handle);                                                                    /* 18 */
/* Returns 0 also when the level was refused; get_lasterror tells why. */
int32_t playspeed_set(int32_t handle, int32_t level);           /* 19 */
int32_t preview_start(uint32_t wnd, int32_t session, int32_t user); /* 20 */
int32_t preview_stop(int32_t session);                          /* 21 */
int32_t record_start(int32_t session, const char* filePath);    /* 22 */
void record_stop(int32_t session);                              /* 23 */
int32_t set_audio_volume(int32_t handle, int32_t volume);       /* 24 */
int32_t set_msgcbf(SORRELIN_MSG_CBF callback);                  /* 25 */
void set_playbackspeed(int32_t session, int32_t level);         /* 26 */
int32_t set_streamcbf(SORRELIN_STREAM_CBF callback);            /* 27 */
/* -1 unless YUVBack is set in plug.xml. Set it before the stream's first data
 * arrives: the session's player starts on its receive thread. */
int32_t set_videodatacbf(int32_t handle, SORRELIN_FRAME_CBF callback); /* 28 */
int32_t sound_play(int32_t handle);                             /* 29 */
int32_t sound_stop(int32_t handle);                             /* 30 */
int32_t stop_all(void);                                         /* 31 */
int32_t voiceData_send(int32_t session, uint16_t port, const char* ip, const uint8_t* data, int32_t length); /* 32 */
int32_t voiceTalk_start(int32_t session, int32_t user);        /* 33 */
int32_t voiceTalk_stop(int32_t session);                       /* 34 */
int32_t volume_set(int32_t handle, uint16_t volume);           /* 35 */

#ifdef __cplusplus
}
#endif
