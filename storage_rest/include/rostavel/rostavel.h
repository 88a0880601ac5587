/* Rostavel: client of the storage server's REST interface.
 *
 * Every function takes the server and login data in a caller-owned
 * STORAGE_SERVER_INFO, runs on the caller's thread and answers 0 on success
 * and -1 on failure (rostavel_init answers 1 or 0). Results are written into
 * fixed-width records in the caller's memory.
 *
 * Texts are GBK bytes ending at their first NUL or at the end of their field.
 * Output texts are cut to the field's width less one byte and always end in
 * a NUL.
 *
 * With an empty user and an empty password no login is made: the calls use
 * the access token configured in the environment variable
 * ROSTAVEL_DEFAULT_TOKEN (32 lower-case hexadecimal digits). When neither
 * credentials nor a valid configured token exist, a call fails at once and
 * sends nothing.
 *
 * rostavel_init must be called once before any other function and
 * rostavel_fini once after the last one has returned; the two must not
 * overlap any other call. All other functions may be called from several
 * threads at once.
 */
#ifndef ROSTAVEL_ROSTAVEL_H
#define ROSTAVEL_ROSTAVEL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Progress of a transfer in bytes. For the upload, uploadTotal is the size of
 * the local file and uploadNow the part of it sent so far; for a download,
 * the totals are those the server announced. Values never decrease, and
 * after a transfer that completed the last call has now equal to total.
 * A non-zero answer aborts the transfer. */
typedef int (*STORAGE_PROGRESS_CALLBACK)(void* userData, double downloadTotal, double downloadNow,
                                         double uploadTotal, double uploadNow);

#pragma pack(push, 1)

/* Server and login data; read only. Text fields keep their offsets (ip 0,
 * port 32, user 36, password 100); the pointers follow without padding. */
typedef struct STORAGE_SERVER_INFO {
  char ip[32];                         /* host name or IPv4 text */
  int32_t port;                        /* TCP port */
  char user[64];                       /* login user name */
  char password[64];                   /* login password */
  STORAGE_PROGRESS_CALLBACK progress;  /* downloads and the upload; null for none */
  void* progressData;                  /* first argument of progress; null for none */
  const uint8_t* cancel;               /* upload only: byte value 1 stops it; null for none */
} STORAGE_SERVER_INFO;

/* Form fields of an upload. */
typedef struct STORAGE_UPLOAD_PARAM {
  char dirId[256];
  char docTitle[512];
} STORAGE_UPLOAD_PARAM;

/* Reply of an upload: written whenever the server answered, whatever its
 * ret, so a refused upload still hands back ret and msg. */
typedef struct STORAGE_UPLOAD_RESULT {
  char ret[32];
  char msg[128];
  char id[128];
  char node[128];
  char docMd5[128];
  char url[256];      /* server path of the file, for rostavel_file_download_by_url */
  char thumbUrl[256]; /* server path of the thumbnail, for rostavel_get_thumbnail_by_url */
  char beginTime[32]; /* milliseconds since 1970, decimal */
  char endTime[32];
} STORAGE_UPLOAD_RESULT;

/* File information; written only on success. */
typedef struct STORAGE_FILE_INFO {
  char ret[32];
  char msg[128];
  char id[128];
  char docId[32];
  char docRevision[32];
  char dirId[32];
  char docName[128];
  char docTitle[128];
  char docKeywords[128];
  char docSummary[128];
  char docAuthor[128];
  char docType[32];
  char docExtension[32];
  char docSize[32];
  char docUploader[128];
  char docMd5[128];
  char docStatus[32];
  char docRemark[128];
  char createTime[32];
  char modifyTime[32];
  char dirName[128];
  char uploaderName[128];
  char hasMateData[32];
} STORAGE_FILE_INFO;

/* Free and total space of the server; written only on success. */
typedef struct STORAGE_SPACE_INFO {
  char ret[32];
  char msg[128];
  char freeSpace[64];
  char totalSpace[64];
} STORAGE_SPACE_INFO;

/* One value of a reply: the copy's "result" or the RTSP path; written only
 * on success. */
typedef struct STORAGE_RESULT {
  char ret[32];
  char msg[128];
  char value[256];
} STORAGE_RESULT;

#pragma pack(pop)

/* Starts the HTTP library: 1 when it started, 0 when not. */
int rostavel_init(void);
/* Ends the HTTP library: 0. */
int rostavel_fini(void);

/* Uploads a local file to the storage node named by the login. param may be
 * null (both form fields empty), result may be null. 0 when the server's ret
 * is "0". A cancel or a failed transfer answers -1. */
int rostavel_file_upload(const STORAGE_SERVER_INFO* server, const char* localPath,
                         const STORAGE_UPLOAD_PARAM* param, STORAGE_UPLOAD_RESULT* result);

/* Downloads into localPath (created or emptied). On failure, an error answer
 * of the server included, no file is left at localPath. */
int rostavel_file_download_by_id(const STORAGE_SERVER_INFO* server, const char* localPath, const char* id);
/* url: a server path from an upload's url (begins with "/"). */
int rostavel_file_download_by_url(const STORAGE_SERVER_INFO* server, const char* localPath, const char* url);
int rostavel_get_thumbnail_by_id(const STORAGE_SERVER_INFO* server, const char* localPath, const char* id);
/* thumbUrl: a server path from an upload's thumbUrl (begins with "/"). */
int rostavel_get_thumbnail_by_url(const STORAGE_SERVER_INFO* server, const char* localPath, const char* thumbUrl);

/* info, result and space may be null; they are written only on success. */
int rostavel_get_file_info_by_id(const STORAGE_SERVER_INFO* server, const char* id, STORAGE_FILE_INFO* info);
int rostavel_get_rtsp_path_by_id(const STORAGE_SERVER_INFO* server, const char* id, STORAGE_RESULT* result);
int rostavel_get_space_info(const STORAGE_SERVER_INFO* server, STORAGE_SPACE_INFO* space);
int rostavel_file_delete_by_id(const STORAGE_SERVER_INFO* server, const char* id);

/* Asks the server to record from an RTSP source between two times. text is
 * required but not sent. */
int rostavel_extract_file_by_rtsp(const STORAGE_SERVER_INFO* server, const char* text, const char* rtspUrl,
                                  int64_t beginTime, int64_t endTime);
int rostavel_stop_extract_file(const STORAGE_SERVER_INFO* server, const char* id);
/* ids: the ids to copy as the server takes them. */
int rostavel_copy_file(const STORAGE_SERVER_INFO* server, const char* ids, STORAGE_RESULT* result);

#ifdef __cplusplus
}
#endif

#endif /* ROSTAVEL_ROSTAVEL_H */
