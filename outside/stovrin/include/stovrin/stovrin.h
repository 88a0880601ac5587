/* The cascade gateway client: logins to a cascade gateway, record queries,
 * live and playback streams of its cameras and their PTZ control. It speaks
 * a line protocol of its own to the gateway (docs/cascade.md).
 *
 * Threads: every call may be made from any thread. Stream callbacks arrive
 * on a library thread of the stream; a call that stops a stream returns
 * after the stream's last callback has returned, so it must not be made
 * from inside one. */
#pragma once

#include <cstddef>
#include <cstdint>

/* Message callback: stream, type (a gateway message's kind, such as 7 or
 * 27), code, text (may be null), user value. Called on the login's reader
 * thread for every stream of the login that names it. */
using CASC_MSG_CALLBACK = int (*)(int32_t handle, int32_t type, int32_t code, const char* text, int32_t user);
/* Stream callback: stream, type (0 stream head, 1 media payload without
 * its RTP header, 100 notice without data), data, length, user value. */
using CASC_STREAM_CALLBACK = int (*)(int32_t stream, int32_t type, const void* data, int32_t length, int32_t user);
/* The login record's callback: five 32-bit values. */
using CASC_LOGIN_CALLBACK = int (*)(int32_t, int32_t, int32_t, int32_t, int32_t);

enum CascStreamType { CASC_STREAM_HEAD = 0, CASC_STREAM_DATA = 1, CASC_STREAM_NOTICE = 100 };

enum CascError {
  CASC_ERR_CONNECT = -1,   /* the gateway does not answer */
  CASC_ERR_REFUSED = -2,   /* the gateway refused the request */
  CASC_ERR_HANDLE = -3,    /* no such login or stream */
  CASC_ERR_STREAM = -4,    /* the stream did not start */
  CASC_ERR_ARGUMENT = -5,
};

#pragma pack(push, 1)

/* Pointer fields sit where the four bytes after them are free; elsewhere a
 * callback pointer is widened on 64-bit builds and the user value is a
 * 32-bit number that the caller looks up in a table of its own. */
struct CASC_LOGIN_INFO {
  char address[32] = "127.0.0.1";
  int32_t port = 7100;
  char clientId[32] = "11111111100000001";
  char clientVersion[32] = "V1.0.0";
  char fourth[32] = "";
  CASC_LOGIN_CALLBACK callback = nullptr;
  int32_t user = 0;
  char libraryVersion[128] = "2.3.6";
  char reserved[128] = "";
};

struct CASC_REALSTREAM_REQ {
  char indexCode[32] = "11111111100000001";
  char receiveAddress[32] = "127.0.0.1";
  char decodeTag[32] = "quorvane";
  int32_t subStream = 0;
  int32_t transport = 0; /* 0 UDP, 1 TCP */
  int32_t receivePort = 0;
  int32_t playWnd = 0;
  CASC_MSG_CALLBACK msgCallback = nullptr;
  CASC_STREAM_CALLBACK streamCallback = nullptr;
  int32_t user = 0;
};

struct CASC_PTZ_CTRL {
  char indexCode[32] = "11111111100000001";
  int32_t command = 21;
  int32_t action = 0;
  int32_t speed = 4;
  int32_t value44 = 3;
  int32_t value48 = 1;
  int32_t value52 = 1;
  int32_t startX = 0;
  int32_t startY = 0;
  int32_t endX = 0;
  int32_t endY = 0;
  int32_t preset = 0;
  int32_t value76 = 0;
  int32_t value80 = 0;
};

struct CASC_HISTORY_QUERY {
  char indexCode[32] = "11111111100000001";
  char beginTime[32] = "20111118T000000Z"; /* local time, "%04d%02d%02dT%02d%02d%02dZ" */
  char endTime[32] = "20111118T235959Z";
  int32_t location = 0;
  int32_t value100 = 0;
  int32_t value104 = 1;
  int32_t value108 = 10;
  CASC_MSG_CALLBACK msgCallback = nullptr;
  int32_t user = 0;
};

struct CASC_PLAYBACK_REQ {
  char indexCode[32] = "11111111100000001";
  char decodeTag[32] = "quorvane";
  char beginTime[32] = "20130907T101112Z";
  char endTime[32] = "20130907T101112Z";
  CASC_MSG_CALLBACK msgCallback = nullptr;
  CASC_STREAM_CALLBACK streamCallback = nullptr;
  int32_t user = 0;
  int32_t transport = 0; /* 0 UDP, 1 TCP */
  char receiveAddress[16] = "127.0.0.1";
  int32_t receivePort = 0;
  int32_t download = 0;
  char fileName[128] = "";
  int32_t playWnd = 0;
  int32_t value300 = 0;
  int32_t value304 = 0;
};

struct CASC_PLAYBACK_CTRL {
  char indexCode[32] = "11111111100000001";
  char command[32] = "PLAY"; /* "PLAY" or "PAUSE" */
  char speed[32] = "1";      /* "0.125" to "8" */
  char seekTime[32] = "0";   /* "0", or the time to move to in the gateway's form */
  int32_t stream = 0;
  int32_t value132 = 0;
  int32_t value136 = 0;
};

/* Voice talk with a camera. Its callbacks take native pointers (user value,
 * data), so these records are wider than on a 32-bit build. */
using CASC_TALK_MSG_CALLBACK = int (*)(int32_t session, int32_t type, int32_t code, const char* text, void* user);
using CASC_TALK_STREAM_CALLBACK = int (*)(int32_t session, int32_t type, const void* data, int32_t length, void* user);

struct CASC_TALK_REQ {
  char cameraCode[32] = "11111111100000001";
  char localAddress[32] = "127.0.0.1";
  char vendor[32] = "quorvane";
  int32_t timeoutMs = 60000;
  CASC_TALK_MSG_CALLBACK msgCallback = nullptr;
  CASC_TALK_STREAM_CALLBACK streamCallback = nullptr;
  void* user = nullptr;
};

struct CASC_TALK_DATA {
  const void* data = nullptr;
  int32_t length = 0;
};

#pragma pack(pop)

static_assert(offsetof(CASC_TALK_REQ, timeoutMs) == 96);
static_assert(offsetof(CASC_TALK_REQ, msgCallback) == 100);
static_assert(offsetof(CASC_TALK_DATA, length) == sizeof(void*));
static_assert(offsetof(CASC_LOGIN_INFO, port) == 32);
static_assert(offsetof(CASC_LOGIN_INFO, clientId) == 36);
static_assert(offsetof(CASC_LOGIN_INFO, clientVersion) == 68);
static_assert(offsetof(CASC_LOGIN_INFO, fourth) == 100);
static_assert(offsetof(CASC_LOGIN_INFO, callback) == 132);
static_assert(offsetof(CASC_REALSTREAM_REQ, receiveAddress) == 32);
static_assert(offsetof(CASC_REALSTREAM_REQ, decodeTag) == 64);
static_assert(offsetof(CASC_REALSTREAM_REQ, subStream) == 96);
static_assert(offsetof(CASC_REALSTREAM_REQ, transport) == 100);
static_assert(offsetof(CASC_REALSTREAM_REQ, receivePort) == 104);
static_assert(offsetof(CASC_REALSTREAM_REQ, playWnd) == 108);
static_assert(offsetof(CASC_REALSTREAM_REQ, msgCallback) == 112);
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(CASC_LOGIN_INFO, user) == 136);
static_assert(offsetof(CASC_LOGIN_INFO, libraryVersion) == 140);
static_assert(offsetof(CASC_LOGIN_INFO, reserved) == 268);
static_assert(sizeof(CASC_LOGIN_INFO) == 396);
static_assert(offsetof(CASC_REALSTREAM_REQ, streamCallback) == 116);
static_assert(offsetof(CASC_REALSTREAM_REQ, user) == 120);
static_assert(sizeof(CASC_REALSTREAM_REQ) == 124);
#else
static_assert(offsetof(CASC_LOGIN_INFO, user) == 140);
static_assert(offsetof(CASC_LOGIN_INFO, libraryVersion) == 144);
static_assert(offsetof(CASC_LOGIN_INFO, reserved) == 272);
static_assert(sizeof(CASC_LOGIN_INFO) == 400);
static_assert(offsetof(CASC_REALSTREAM_REQ, streamCallback) == 120);
static_assert(offsetof(CASC_REALSTREAM_REQ, user) == 128);
static_assert(sizeof(CASC_REALSTREAM_REQ) == 132);
#endif
static_assert(offsetof(CASC_HISTORY_QUERY, location) == 96);
static_assert(offsetof(CASC_HISTORY_QUERY, value108) == 108);
static_assert(offsetof(CASC_HISTORY_QUERY, msgCallback) == 112);
static_assert(offsetof(CASC_PLAYBACK_REQ, endTime) == 96);
static_assert(offsetof(CASC_PLAYBACK_REQ, msgCallback) == 128);
static_assert(offsetof(CASC_PLAYBACK_CTRL, seekTime) == 96);
static_assert(offsetof(CASC_PLAYBACK_CTRL, stream) == 128);
static_assert(sizeof(CASC_PLAYBACK_CTRL) == 140);
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(CASC_HISTORY_QUERY, user) == 116);
static_assert(sizeof(CASC_HISTORY_QUERY) == 120);
static_assert(offsetof(CASC_PLAYBACK_REQ, streamCallback) == 132);
static_assert(offsetof(CASC_PLAYBACK_REQ, user) == 136);
static_assert(offsetof(CASC_PLAYBACK_REQ, transport) == 140);
static_assert(offsetof(CASC_PLAYBACK_REQ, receivePort) == 160);
static_assert(offsetof(CASC_PLAYBACK_REQ, fileName) == 168);
static_assert(offsetof(CASC_PLAYBACK_REQ, playWnd) == 296);
static_assert(sizeof(CASC_PLAYBACK_REQ) == 308);
#else
static_assert(offsetof(CASC_HISTORY_QUERY, user) == 120);
static_assert(sizeof(CASC_HISTORY_QUERY) == 124);
static_assert(offsetof(CASC_PLAYBACK_REQ, streamCallback) == 136);
static_assert(offsetof(CASC_PLAYBACK_REQ, user) == 144);
static_assert(offsetof(CASC_PLAYBACK_REQ, transport) == 148);
static_assert(offsetof(CASC_PLAYBACK_REQ, receivePort) == 168);
static_assert(offsetof(CASC_PLAYBACK_REQ, fileName) == 176);
static_assert(offsetof(CASC_PLAYBACK_REQ, playWnd) == 304);
static_assert(sizeof(CASC_PLAYBACK_REQ) == 316);
#endif
static_assert(offsetof(CASC_PTZ_CTRL, command) == 32);
static_assert(offsetof(CASC_PTZ_CTRL, speed) == 40);
static_assert(offsetof(CASC_PTZ_CTRL, startX) == 56);
static_assert(offsetof(CASC_PTZ_CTRL, preset) == 72);
static_assert(sizeof(CASC_PTZ_CTRL) == 84);

/* Starts the library; further calls count, each CASC_Destroy drops one and
 * extra calls are harmless. */
int32_t CASC_Init();
int32_t CASC_Destroy();
/* A login handle (0 or more) or a CASC_ERR_* value. */
int32_t CASC_Login(const CASC_LOGIN_INFO* info);
/* Ends the login and every stream it still carries. */
int32_t CASC_Logout(int32_t login);
/* A stream handle (0 or more) once the first media block arrived, or a
 * CASC_ERR_* value (a refusal of the gateway is CASC_ERR_REFUSED). */
int32_t CASC_StartRealStreamEx(int32_t login, const CASC_REALSTREAM_REQ* request);
int32_t CASC_StopRealStreamEx(int32_t login, int32_t stream);
/* 0 when the gateway took the command, else its answer code. */
int32_t CASC_PTZCtrl(int32_t login, const CASC_PTZ_CTRL* command);
/* Asks for the recordings of one location: a query handle (0 or more) or a
 * CASC_ERR_* value. The gateway's answers then come to the record's
 * message callback with type 2 (code 0 more follow, 1 final, another value
 * the gateway's error; text the answer document or null), on a library
 * thread of the login that is not its reader, so the callback may make
 * further calls of the login. */
int32_t CASC_GetHistoryFile(int32_t login, const CASC_HISTORY_QUERY* query);
/* A playback (or, with the download flag, a download) stream of the span of
 * the request: a stream handle once the first media block arrived, or a
 * CASC_ERR_* value (a refusal of the gateway is CASC_ERR_REFUSED). Its data goes to the stream callback as for live view. */
int32_t CASC_StartPlayBackEx(int32_t login, const CASC_PLAYBACK_REQ* request);
/* Speed, pause and seek of a playback stream: 0 when the gateway took it,
 * else a CASC_ERR_* value (a refusal of the gateway is CASC_ERR_REFUSED). */
int32_t CASC_StartPlayBackControlEx(int32_t login, const CASC_PLAYBACK_CTRL* control);
int32_t CASC_StopPlayBackEx(int32_t login, int32_t stream);
/* The stream's current picture as a JPEG file at path (the last argument,
 * the format, is 0); only a stream the library draws into its play window
 * has pictures (CASC_ERR_STREAM otherwise). */
int32_t CASC_PictureCapture(int32_t login, int32_t stream, const char* path, int32_t format);
/* Local recording: the stream's media (MPEG-TS as it arrives, RTP headers
 * removed) goes into the file at path until CASC_StopRecord or the stream's
 * end; a new start replaces the file. */
int32_t CASC_StartRecord(int32_t login, int32_t stream, const char* path);
int32_t CASC_StopRecord(int32_t login, int32_t stream);
/* A talk session (greater than 0) or a CASC_ERR_* value (a refusal of the
 * gateway is CASC_ERR_REFUSED). The gateway's
 * messages for the talk (16: the voice type as decimal text) and the
 * camera's audio (type 1) then arrive on the login's reader thread until
 * CASC_StopYSVoiceTalk returns; neither may be called from them. */
int32_t CASC_StartYSVoiceTalk(int32_t login, const CASC_TALK_REQ* request);
/* 0 when the gateway took the audio, else its answer code. */
int32_t CASC_SendYSVoiceTalk(int32_t login, int32_t session, const CASC_TALK_DATA* audio);
/* 0 when the gateway ended the talk, else its answer code; the talk's
 * callbacks end either way. */
int32_t CASC_StopYSVoiceTalk(int32_t login, int32_t session);
