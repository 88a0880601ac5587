/* The RTSP stream client: one session plays one RTSP URL (live, playback
 * by time or download) and hands every RTP packet, header included, to the
 * session's data callbacks on a thread of the library.
 *
 * Sessions and user values are ints (a user value is not a pointer: a host
 * that needs one keeps a table of its own). Every call is safe from any
 * thread except from inside a callback of the same session, where only
 * Fendrow_ForceIFrame may be called. Callbacks of a session may run while
 * the host holds its own locks; a stop or destroy waits until a callback that
 * is running has returned, so a host must not hold a lock in its callback
 * that a thread calling Fendrow_Stop or Fendrow_DestroySession holds too.
 * Texts are multibyte (the URL, user name and password are passed as they
 * are). Results: 0 success, negative failure (FENDROW_ERR_*). */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Transport of Fendrow_Start and the playback calls. */
#define FENDROW_TRANSPORT_TCP 0x9000 /* RTP interleaved in the RTSP connection */
#define FENDROW_TRANSPORT_UDP 0x9002 /* RTP and RTCP over UDP */

/* Data types of the data callbacks. */
#define FENDROW_DATA_HEAD 1    /* the session description (SDP text), once per start */
#define FENDROW_DATA_MEDIA 2   /* one RTP packet, header included */
#define FENDROW_DATA_NOTICE 100 /* a FENDROW_NOTICE record: the stream ended or was lost */

/* Notice codes (FENDROW_NOTICE.code, and the message of the message callback). */
#define FENDROW_NOTICE_STREAM_LOST 1 /* the server closed the stream or failed */
#define FENDROW_NOTICE_TIMEOUT 2     /* no data for the session's time-out */
#define FENDROW_NOTICE_STREAM_END 3  /* a playback or download reached its end */

/* Results. */
#define FENDROW_OK 0
#define FENDROW_ERR_PARAM (-1)     /* bad argument or unknown session */
#define FENDROW_ERR_STATE (-2)     /* the call does not fit the session's state */
#define FENDROW_ERR_CONNECT (-3)   /* no answer, refused, or the server failed the request */
#define FENDROW_ERR_TIMEOUT (-4)   /* the server did not answer within the time-out */
#define FENDROW_ERR_RESOURCE (-5)  /* the library could not set up the session */

/* The payload of a FENDROW_DATA_NOTICE block. */
typedef struct FENDROW_NOTICE {
  int32_t code;    /* FENDROW_NOTICE_* */
  int32_t reserved; /* 0 */
  char text[120];  /* what happened, for logs; zero-terminated */
} FENDROW_NOTICE;

/* A time in local time. */
typedef struct FENDROW_TIME {
  int32_t year;
  int32_t month;
  int32_t day;
  int32_t hour;
  int32_t minute;
  int32_t second;
} FENDROW_TIME;

/* Session events: message is a FENDROW_NOTICE_* code, code the session's
 * last result, text a description; data and length carry the notice record. */
typedef void (*FENDROW_MSG_CALLBACK)(int32_t session, int32_t user, int32_t message, int32_t code,
                                     const char* text, const void* data, int32_t length);
/* Stream blocks: type FENDROW_DATA_*, valid only during the call. */
typedef void (*FENDROW_DATA_CALLBACK)(int32_t session, int32_t user, int32_t type, const void* data,
                                      int32_t length);

/* Once per process use; further calls count, the last Fini releases. */
int32_t Fendrow_InitLib(void);
int32_t Fendrow_FiniLib(void);

/* A new session (0 or more), or FENDROW_ERR_RESOURCE. */
int32_t Fendrow_CreateSession(void);
/* Stops the session if it plays and forgets it. */
int32_t Fendrow_DestroySession(int32_t session);

int32_t Fendrow_SetMsgCallBack(int32_t session, FENDROW_MSG_CALLBACK callback, int32_t user);
/* Both data callbacks receive the same blocks; the PS one is the form live
 * view registers, the other the form playback registers. */
int32_t Fendrow_SetDataCallBack(int32_t session, FENDROW_DATA_CALLBACK callback, int32_t user);
int32_t Fendrow_SetPsDataCallBack(int32_t session, FENDROW_DATA_CALLBACK callback, int32_t user);
/* Seconds the session waits for an RTSP answer or for stream data before it
 * fails the request or reports FENDROW_NOTICE_TIMEOUT (10 when never set). */
int32_t Fendrow_SetRtspTimeout(int32_t session, int32_t seconds);

/* Live: plays url (rtsp://...) until stopped. flags is 0; clientName names
 * the client to the server; user and password may be empty. Returns 0 once
 * the first RTP packet has arrived, negative when the server failed or did
 * not answer within the time-out (the session is then closed again). */
int32_t Fendrow_Start(int32_t session, int32_t flags, const char* url, const char* clientName,
                      int32_t transport, const char* user, const char* password);
/* Playback of the span [begin, end] (absolute times) at normal speed. The
 * URL is asked for with "starttime=" and "endtime=" (UTC, YYYYMMDDThhmmssZ)
 * added to its query; later positions are sent as npt seconds from begin. */
int32_t Fendrow_PlayBackByTime(int32_t session, int32_t flags, const char* url, const char* clientName,
                               int32_t transport, const char* user, const char* password,
                               const FENDROW_TIME* begin, const FENDROW_TIME* end);
/* A playback of the span for writing to a file: the server sends it at its
 * own pace and the stream's end is reported by FENDROW_NOTICE_STREAM_END. */
int32_t Fendrow_DownLoad(int32_t session, int32_t flags, const char* url, const char* clientName,
                         int32_t transport, const char* user, const char* password, const FENDROW_TIME* begin,
                         const FENDROW_TIME* end);
/* Moves a playback to [begin, end]. */
int32_t Fendrow_RandomPlayByAbs(int32_t session, const FENDROW_TIME* begin, const FENDROW_TIME* end);
/* Playback rate: 1 normal, 2/4/8 fast, -2/-4/-8 one half/quarter/eighth. */
int32_t Fendrow_ChangeRate(int32_t session, float rate);
int32_t Fendrow_Pause(int32_t session);
int32_t Fendrow_Resume(int32_t session);
/* Ends the RTSP session (TEARDOWN); the session may be started again. */
int32_t Fendrow_Stop(int32_t session);
/* Asks the stream for a key frame soon. */
int32_t Fendrow_ForceIFrame(int32_t session);

#ifdef __cplusplus
}
#endif
