/* The player library: a port plays a stream fed by the caller (MPEG-TS,
 * MPEG-PS, or an H.264/H.265 elementary stream, found by probing) or a file,
 * decodes its video, draws each picture into a window scaled to it, hands
 * decoded pictures to a callback as YV12 (or in the decoder's own planes),
 * captures pictures as BMP or JPEG and writes the stream to a clip file
 * without re-encoding.
 *
 * Most calls return 1 for success and 0 for failure; DB33_Tuvesk_GetLastError
 * then gives the port's error number (DB33_TUVESK_ERR_*). Callbacks run on
 * the port's decoding thread; a stop, close or free waits until a callback
 * that is running has returned, so a callback must not wait for a thread
 * that is stopping the same port. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A window handle of the window layer (32-bit); 0 means "no window". */
typedef uint32_t DB33_HWND;

#define DB33_TUVESK_MAX_PORTS 64

/* Open modes of DB33_Tuvesk_SetStreamOpenMode. */
#define DB33_TUVESK_STREAM_REALTIME 0 /* live: each picture as soon as it is decoded */
#define DB33_TUVESK_STREAM_FILE 1     /* a recording sent as a stream: pictures at their own pace */

/* Error numbers. */
#define DB33_TUVESK_ERR_NONE 0
#define DB33_TUVESK_ERR_PARAM 1       /* bad argument or port */
#define DB33_TUVESK_ERR_ORDER 2       /* the call does not fit the port's state */
#define DB33_TUVESK_ERR_NO_PORT 3     /* every port is taken */
#define DB33_TUVESK_ERR_OPEN_FILE 4   /* the file cannot be opened or holds no video */
#define DB33_TUVESK_ERR_DECODE 5      /* the decoder cannot be set up */
#define DB33_TUVESK_ERR_ALLOC 6       /* out of memory */
#define DB33_TUVESK_ERR_NO_PICTURE 7  /* nothing decoded yet */
#define DB33_TUVESK_ERR_BUF_SMALL 8   /* the caller's buffer cannot hold the picture */
#define DB33_TUVESK_ERR_ENCODE 9      /* the picture cannot be encoded */
#define DB33_TUVESK_ERR_UNSUPPORTED 10 /* not possible in this mode (reverse play of a stream) */
#define DB33_TUVESK_ERR_BUF_OVER 11   /* the input buffer is full: try again later */
#define DB33_TUVESK_ERR_WRITE 12      /* the clip file cannot be written */

/* Frame types of DB33_FRAME_INFO. */
#define DB33_TUVESK_FRAME_YV12 3
#define DB33_TUVESK_FRAME_AUDIO16 101

/* What the decode callback is told of a picture. */
typedef struct DB33_FRAME_INFO {
  int32_t width;
  int32_t height;
  int32_t stamp;     /* milliseconds of the picture in the stream */
  int32_t type;      /* DB33_TUVESK_FRAME_* */
  int32_t frameRate; /* frames per second, 0 when unknown */
} DB33_FRAME_INFO;

/* A decoded picture: for YV12, the Y plane, then V, then U, each row without
 * padding (width, width/2, width/2 bytes), in one buffer of size bytes that is
 * valid during the call only. */
typedef void (*DB33_DECODE_CALLBACK)(int32_t port, const char* buffer, int32_t size, const DB33_FRAME_INFO* info,
                                     void* user, int32_t reserved);
/* A decoded picture as the decoder holds it: the Y, U and V planes of a
 * 4:2:0 picture (U and V of (width+1)/2 x (height+1)/2 samples) and their
 * pitches in bytes, rows possibly padded. Valid during the call only. */
typedef struct DB33_PICTURE_PLANES {
  const uint8_t* plane[3]; /* Y, U, V */
  int32_t pitch[3];
} DB33_PICTURE_PLANES;
/* Like the decode callback, for video only, without the copy into one YV12
 * buffer: info describes the picture as for the decode callback. */
typedef void (*DB33_PLANES_CALLBACK)(int32_t port, const DB33_PICTURE_PLANES* planes, const DB33_FRAME_INFO* info,
                                     void* user);
/* The rows top to top+rows-1 of a picture being decoded are final: planes
 * point at the whole picture (its rows below may not be decoded yet), info
 * gives its size (its stamp comes with the planes callback). The bands of a picture come in
 * order from its top, on the decoding thread, before its planes callback;
 * a picture whose rows changed after their band (error concealment) is
 * given again as one band from its top. Valid during the call only. */
typedef void (*DB33_BAND_CALLBACK)(int32_t port, const DB33_PICTURE_PLANES* planes, const DB33_FRAME_INFO* info,
                                   int32_t top, int32_t rows, void* user);
/* A file's index is built (the file can be positioned). */
typedef void (*DB33_FILE_REF_CALLBACK)(int32_t port, void* user);

int32_t DB33_Tuvesk_GetPort(int32_t* port);
int32_t DB33_Tuvesk_FreePort(int32_t port);
int32_t DB33_Tuvesk_GetLastError(int32_t port);

/* Stream mode: set the open mode, open with the input buffer's size in bytes
 * (head may be null), Play, then feed with InputData. */
int32_t DB33_Tuvesk_SetStreamOpenMode(int32_t port, int32_t mode);
int32_t DB33_Tuvesk_OpenStream(int32_t port, const uint8_t* head, uint32_t headSize, uint32_t bufferSize);
/* 0 with DB33_TUVESK_ERR_BUF_OVER when the data does not fit in the buffer now. */
int32_t DB33_Tuvesk_InputData(int32_t port, const uint8_t* data, uint32_t length);
int32_t DB33_Tuvesk_CloseStream(int32_t port);
/* Empties the input buffer: what is input from now on is read as a stream
 * of its own, from its start (a stream asked for again after a stop), with
 * nothing of the stream before (a packet it cut short) decoded into it. */
int32_t DB33_Tuvesk_ResetSourceBuffer(int32_t port);
/* Real-time streams: the longest a picture's data may have arrived before
 * the newest data, in milliseconds. A port whose decoding falls further
 * behind decodes nothing more until a key frame that arrived within half of
 * it, and goes on from there; the pictures left out are reported to the
 * drop callback. 0 (the default): every picture is decoded, however late. */
int32_t DB33_Tuvesk_SetDelayLimit(int32_t port, uint32_t milliseconds);
/* Once decoding goes on again after pictures were left out for the delay
 * limit: how many, and how far (ms) behind the newest data the port was
 * when it began to leave them out. On the decoding thread. */
typedef void (*DB33_DROP_CALLBACK)(int32_t port, int32_t pictures, int32_t behindMs, void* user);
int32_t DB33_Tuvesk_SetDropCallBack(int32_t port, DB33_DROP_CALLBACK callback, void* user);
/* Accepted; the count of discontinuous frames and the display buffers are
 * the library's own business here. */
int32_t DB33_Tuvesk_CheckDiscontinuousFrameNum(int32_t port, int32_t enable);
int32_t DB33_Tuvesk_SetDisplayBuf(int32_t port, uint32_t count);

/* File mode. */
int32_t DB33_Tuvesk_SetFileRefCallBack(int32_t port, DB33_FILE_REF_CALLBACK callback, void* user);
int32_t DB33_Tuvesk_OpenFile(int32_t port, const char* fileName);
int32_t DB33_Tuvesk_CloseFile(int32_t port);
uint32_t DB33_Tuvesk_GetFileTime(int32_t port);   /* seconds */
uint32_t DB33_Tuvesk_GetPlayedTime(int32_t port); /* seconds */
int32_t DB33_Tuvesk_SetPlayedTimeEx(int32_t port, uint32_t milliseconds);

/* Starts (or returns to normal speed and forward direction) playing into
 * window, which may be 0 (decode without drawing). */
int32_t DB33_Tuvesk_Play(int32_t port, DB33_HWND window);
int32_t DB33_Tuvesk_Stop(int32_t port);
/* Draws the last picture again. */
int32_t DB33_Tuvesk_RefreshPlay(int32_t port);
/* Draws only a part of each picture over the window: its left, top, right
 * and bottom in ten-thousandths of the picture's width and height (0, 0,
 * 10000, 10000, the whole picture, until set). */
int32_t DB33_Tuvesk_SetShownPart(int32_t port, int32_t left, int32_t top, int32_t right, int32_t bottom);
/* Each call doubles (Fast) or halves (Slow) the speed, within 1/16 to 16. */
int32_t DB33_Tuvesk_Fast(int32_t port);
int32_t DB33_Tuvesk_Slow(int32_t port);
/* Files only: play backward, every picture in turn (each group of pictures
 * is decoded from its key frame and shown from its end). */
int32_t DB33_Tuvesk_ReversePlay(int32_t port);
/* Files only: pauses the port and shows one picture on (forward 1) or the
 * picture before the one shown (forward 0); a resume plays on from there. */
int32_t DB33_Tuvesk_StepFrame(int32_t port, int32_t forward);
/* 1: decode key frames only; 0: all frames. */
int32_t DB33_Tuvesk_SetDecodeFrameType(int32_t port, int32_t keyFramesOnly);
/* 1 pause, 0 resume. */
int32_t DB33_Tuvesk_Pause(int32_t port, int32_t pause);

int32_t DB33_Tuvesk_SetDecCallBackExMend(int32_t port, DB33_DECODE_CALLBACK callback, char* reserved,
                                         int32_t reservedSize, void* user);
/* The planes callback of the port (null: none), beside its decode callback:
 * a picture is copied into a YV12 buffer only while a decode callback is set. */
int32_t DB33_Tuvesk_SetDecPlanesCallBack(int32_t port, DB33_PLANES_CALLBACK callback, void* user);
/* The band callback of the port (null: none), set before the stream's
 * decoder opens (before Play): the pictures of a stream played as it comes (not a file) whose
 * decoder hands them out in their order, in the 4:2:0 layout, are also
 * given band by band while they are decoded (then on one thread). */
int32_t DB33_Tuvesk_SetDecBandCallBack(int32_t port, DB33_BAND_CALLBACK callback, void* user);

/* Sound: the streams played here carry no audio and the machines no sound
 * device, so these keep the settings only. */
int32_t DB33_Tuvesk_PlaySound(int32_t port);
int32_t DB33_Tuvesk_StopSound(void);
int32_t DB33_Tuvesk_SetVolume(int32_t port, uint16_t volume);

int32_t DB33_Tuvesk_GetPictureSize(int32_t port, int32_t* width, int32_t* height);
/* The last picture as a BMP (24-bit) or JPEG file image in buffer; length
 * gets its size. */
int32_t DB33_Tuvesk_GetBMP(int32_t port, uint8_t* buffer, uint32_t size, uint32_t* length);
int32_t DB33_Tuvesk_GetJPEG(int32_t port, uint8_t* buffer, uint32_t size, uint32_t* length);
/* An opaque value for the host: here the count of pictures decoded. */
int32_t DB33_Tuvesk_GetSpecialData(int32_t port);

/* Writes the stream, from its next key frame, into fileName without
 * re-encoding; the container follows the name's ending (".mp4", ".ts", ...). */
int32_t DB33_Tuvesk_StartClip(int32_t port, const char* fileName);
/* Ends the clip file; 0 with DB33_TUVESK_ERR_WRITE when nothing could be written. */
int32_t DB33_Tuvesk_StopClip(int32_t port);

#ifdef __cplusplus
}
#endif
