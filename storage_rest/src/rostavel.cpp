// The library's exported functions. Each makes its own login context, logs
// in when it has credentials (or uses the configured token), runs one
// operation and copies the reply into the caller's record.
#include "rostavel/rostavel.h"

#include <curl/curl.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <exception>
#include <mutex>
#include <numeric>
#include <string>

#include "RostavelSettings.h"
#include "StorageLock.h"
#include "codepage/codepage.h"
#include "fennow_interface.h"
#include "mirrel/mirrel.h"
#include "winapi/exports.h"

// Text fields keep the offsets of the interface; pointers follow unpadded.
static_assert(offsetof(STORAGE_SERVER_INFO, port) == 32);
// The offsets fix the widths: user and password take 64 bytes each, as 36 + 64 = 100 and 100 + 64
// = 164.
static_assert(offsetof(STORAGE_SERVER_INFO, user) == 36);
static_assert(offsetof(STORAGE_SERVER_INFO, password) == 100);
// 164 is not a multiple of 8, so with 8-byte pointers this holds only while the struct is packed.
static_assert(offsetof(STORAGE_SERVER_INFO, progress) == 164);
static_assert(offsetof(STORAGE_SERVER_INFO, progressData) == 164 + sizeof(void*));
static_assert(offsetof(STORAGE_SERVER_INFO, cancel) == 164 + 2 * sizeof(void*));
// Callers are compiled against these sizes; a changed field must stop the build here rather than
// shift data in their memory.
static_assert(sizeof(STORAGE_UPLOAD_PARAM) == 768);
static_assert(sizeof(STORAGE_UPLOAD_RESULT) == 1120);
static_assert(offsetof(STORAGE_UPLOAD_RESULT, thumbUrl) == 800 && offsetof(STORAGE_UPLOAD_RESULT, endTime) == 1088);
static_assert(offsetof(STORAGE_FILE_INFO, hasMateData) == 1856 && sizeof(STORAGE_FILE_INFO) == 1888);
static_assert(offsetof(STORAGE_SPACE_INFO, totalSpace) == 224 && sizeof(STORAGE_SPACE_INFO) == 288);
static_assert(offsetof(STORAGE_RESULT, value) == 160 && sizeof(STORAGE_RESULT) == 416);

namespace {

constexpr const char* kModule = "Rostavel";

// Widths of the fields of STORAGE_FILE_INFO, one per member of file_info_reply.
constexpr std::array<size_t, 23> kFileInfoWidths = {32,  128, 128, 32, 32, 32,  128, 128, 128, 128, 128, 32,
                                                    32,  32,  128, 128, 32, 128, 32,  32,  128, 128, 32};
// The widths add up to 1888. This catches a changed width, but not two widths that have traded
// places.
static_assert(std::accumulate(kFileInfoWidths.begin(), kFileInfoWidths.end(), size_t{0}) ==
              sizeof(STORAGE_FILE_INFO));

// What a call copies from the caller's server record besides the login.
enum class CallKind { Plain, Download, Upload };

template <size_t N>
std::string FieldText(const char (&field)[N]) {
  // strnlen stops at the end of the array, so a field filled to its last byte without a terminator
  // is still read correctly.
  return std::string(field, strnlen(field, N));
}

// The token and node a call's operation runs with.
struct Session {
  std::string token;
  // One or more "host:port" entries in the form file_upload splits; only the upload uses it.
  std::string node;
};

// Logs in, or falls back to the configured token when the caller gave no
// credentials. False when neither gives a token.
bool OpenSession(fennow_interface& context, const STORAGE_SERVER_INFO& server, CallKind kind, Session& session) {
  std::string user = FieldText(server.user);
  std::string password = FieldText(server.password);
  // One of the two is enough to try a login. A refused login returns false below and does not fall
  // back to the configured token.
  if (!user.empty() || !password.empty()) {
    token_reply reply;
    {
      // Only uploads take turns at logging in; for other kinds the guard stays unlocked and its
      // destructor does nothing. The block ends before the transfer, because preparing the form
      // takes the same lock and a std::mutex cannot be locked twice by one thread.
      std::unique_lock<std::mutex> guard(StorageLock(), std::defer_lock);
      if (kind == CallKind::Upload) guard.lock();
      reply = context.login();
    }
    // ret is also empty when the transfer failed or the reply was not JSON, so those cases are
    // logged as a refusal too.
    if (reply.ret != "0") {
      mirrel_write(MIRREL_ERROR, kModule, "login of \"%s\" refused (ret \"%s\"): %s", user.c_str(), reply.ret.c_str(),
                   reply.msg.c_str());
      return false;
    }
    session.token = reply.token;
    session.node = reply.node;
    return true;
  }
  auto token = RostavelSettings::DefaultToken();
  if (!token) {
    mirrel_write(MIRREL_ERROR, kModule, "no user name, no password and no configured token; nothing sent");
    return false;
  }
  session.token = *token;
  // No login reply names a node here, so the server's own address stands in: "hostA" and 8080 give
  // "hostA:8080".
  session.node = FieldText(server.ip) + ":" + std::to_string(server.port);
  return true;
}

// Runs the steps every export shares; op(context, session) gives the result.
template <typename Operation>
int RunCall(const char* name, const STORAGE_SERVER_INFO* server, bool argumentsGiven, CallKind kind,
            Operation op) {
  // Must come before the operation runs, since the operations build std::string objects from the
  // checked pointers and a null pointer is not allowed there.
  if (server == nullptr || !argumentsGiven) {
    mirrel_write(MIRREL_ERROR, kModule, "%s: a required argument is missing", name);
    return -1;
  }
  // Exceptions, such as a failed allocation or a formatting error, end here as a log line and -1,
  // so none crosses the exported interface.
  try {
    fennow_interface context;
    context.set_server(FieldText(server->ip), server->port);
    context.set_user(FieldText(server->user));
    context.set_password(FieldText(server->password));
    // Thumbnails run as Plain, so their transfers get no callback even when the server record
    // holds one.
    if (kind != CallKind::Plain) {
      context.set_progress_callback(server->progress);
      context.set_progress_data(server->progressData);
    }
    if (kind == CallKind::Upload) {
      // Another thread may set the flag during the call, hence the atomic read; relaxed order is
      // enough because the flag announces no other data. Only the value 1 cancels. The test stands
      // before OpenSession so that not even a login is sent.
      if (server->cancel != nullptr && __atomic_load_n(server->cancel, __ATOMIC_RELAXED) == 1) {
        mirrel_write(MIRREL_ERROR, kModule, "%s cancelled before it began; nothing sent", name);
        return -1;
      }
      context.set_cancel_flag(server->cancel);
    }
    Session session;
    // OpenSession has already logged the reason.
    if (!OpenSession(context, *server, kind, session)) return -1;
    return op(context, session);
  } catch (const std::exception& e) {
    mirrel_write(MIRREL_ERROR, kModule, "%s: %s", name, e.what());
  } catch (...) {
    mirrel_write(MIRREL_ERROR, kModule, "%s: unknown failure", name);
  }
  return -1;
}

// An empty ret, as a failed transfer leaves it, also gives -1.
int ServerResult(const std::string& ret) { return ret == "0" ? 0 : -1; }

// The paths stay empty, so with an empty id the download and thumbnail methods find no server path
// either and return -1 without a request of their own.
file_reply IdAddress(const char* id) {
  file_reply address;
  address.id = id;
  return address;
}

}  // namespace

KAVREL_API int rostavel_init(void) {
  // The returned reference is not needed; the call itself constructs the mutex.
  StorageLock();  // made now, before any call may race to make it
  // Success is 1 here, while the other exports report success as 0.
  return curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK ? 1 : 0;
}

KAVREL_API int rostavel_fini(void) {
  // Releases libcurl's global state, so it must run after the last transfer has ended, once for
  // each successful rostavel_init.
  curl_global_cleanup();
  return 0;
}

KAVREL_API int rostavel_file_upload(const STORAGE_SERVER_INFO* server, const char* localPath,
                                    const STORAGE_UPLOAD_PARAM* param, STORAGE_UPLOAD_RESULT* result) {
  // The operation captures its arguments by reference, which works because RunCall runs it before
  // returning. A null param is accepted here and passed on as it is.
  return RunCall("upload", server, localPath != nullptr, CallKind::Upload,
                 [&](fennow_interface& context, const Session& session) {
                   file_reply reply = context.file_upload(session.node, session.token, localPath, param);
                   // Copied before ret is judged, so a refused upload still shows the caller the
                   // server's ret and msg. When the operation ran but its transfer failed, the
                   // copied texts are empty.
                   if (result != nullptr) {
                     codepage::CopyField(result->ret, reply.ret);
                     codepage::CopyField(result->msg, reply.msg);
                     codepage::CopyField(result->id, reply.id);
                     codepage::CopyField(result->node, reply.node);
                     codepage::CopyField(result->docMd5, reply.docMd5);
                     codepage::CopyField(result->url, reply.url);
                     codepage::CopyField(result->thumbUrl, reply.thumbUrl);
                     codepage::CopyField(result->beginTime, reply.beginTime);
                     codepage::CopyField(result->endTime, reply.endTime);
                   }
                   return ServerResult(reply.ret);
                 });
}

KAVREL_API int rostavel_file_download_by_id(const STORAGE_SERVER_INFO* server, const char* localPath,
                                            const char* id) {
  // Download passes on the progress callback but not the cancel flag.
  return RunCall("download", server, localPath != nullptr && id != nullptr, CallKind::Download,
                 [&](fennow_interface& context, const Session& session) {
                   return context.file_download(IdAddress(id), session.token, localPath);
                 });
}

KAVREL_API int rostavel_file_download_by_url(const STORAGE_SERVER_INFO* server, const char* localPath,
                                             const char* url) {
  return RunCall("download", server, localPath != nullptr && url != nullptr, CallKind::Download,
                 [&](fennow_interface& context, const Session& session) {
                   file_reply address;
                   // This is a path on the server, not a full URL: it must begin with "/", and the
                   // host comes from the server record.
                   address.url = url;
                   return context.file_download(address, session.token, localPath);
                 });
}

KAVREL_API int rostavel_get_thumbnail_by_id(const STORAGE_SERVER_INFO* server, const char* localPath,
                                            const char* id) {
  return RunCall("thumbnail", server, localPath != nullptr && id != nullptr, CallKind::Plain,
                 [&](fennow_interface& context, const Session& session) {
                   return context.get_thumbnail(IdAddress(id), session.token, localPath);
                 });
}

KAVREL_API int rostavel_get_thumbnail_by_url(const STORAGE_SERVER_INFO* server, const char* localPath,
                                             const char* thumbUrl) {
  return RunCall("thumbnail", server, localPath != nullptr && thumbUrl != nullptr, CallKind::Plain,
                 [&](fennow_interface& context, const Session& session) {
                   file_reply address;
                   // With id left empty, get_thumbnail takes the path branch, which needs a
                   // leading "/".
                   address.thumbUrl = thumbUrl;
                   return context.get_thumbnail(address, session.token, localPath);
                 });
}

KAVREL_API int rostavel_get_file_info_by_id(const STORAGE_SERVER_INFO* server, const char* id,
                                            STORAGE_FILE_INFO* info) {
  return RunCall("file information", server, id != nullptr, CallKind::Plain,
                 [&](fennow_interface& context, const Session& session) {
                   file_info_reply reply = context.get_file_info(IdAddress(id), session.token);
                   // On failure info keeps whatever it held before, as the clearing comes only
                   // after this test.
                   if (reply.ret != "0") return -1;
                   if (info != nullptr) {
                     std::memset(info, 0, sizeof(*info));
                     // The record's fields follow the reply's members in order.
                     char* field = reinterpret_cast<char*>(info);
                     ReplyFields fields = reply.Fields();
                     // Writes ret at offset 0, msg at 32 and id at 32 + 128 = 160, and so on to
                     // hasMateData at 1856. The list must have no more than the 23 entries of the
                     // width table, or the index runs past its end.
                     for (size_t i = 0; i < fields.size(); ++i) {
                       codepage::CopyField(field, kFileInfoWidths[i], fields[i].value->c_str());
                       field += kFileInfoWidths[i];
                     }
                   }
                   return 0;
                 });
}

KAVREL_API int rostavel_get_rtsp_path_by_id(const STORAGE_SERVER_INFO* server, const char* id,
                                            STORAGE_RESULT* result) {
  return RunCall("RTSP path", server, id != nullptr, CallKind::Plain,
                 [&](fennow_interface& context, const Session& session) {
                   value_reply reply = context.get_rtsp_path(IdAddress(id), session.token);
                   // The caller's record is written only on success; otherwise the call returns
                   // just -1.
                   if (reply.ret != "0") return -1;
                   if (result != nullptr) {
                     codepage::CopyField(result->ret, reply.ret);
                     codepage::CopyField(result->msg, reply.msg);
                     codepage::CopyField(result->value, reply.value);
                   }
                   return 0;
                 });
}

KAVREL_API int rostavel_get_space_info(const STORAGE_SERVER_INFO* server, STORAGE_SPACE_INFO* space) {
  // Nothing but the server record is required, so the argument check is simply true; a null space
  // still runs the query and returns its outcome.
  return RunCall("space", server, true, CallKind::Plain, [&](fennow_interface& context, const Session& session) {
    space_reply reply = context.get_space_info(session.token);
    if (reply.ret != "0") return -1;
    if (space != nullptr) {
      codepage::CopyField(space->ret, reply.ret);
      codepage::CopyField(space->msg, reply.msg);
      codepage::CopyField(space->freeSpace, reply.freeSpace);
      codepage::CopyField(space->totalSpace, reply.totalSpace);
    }
    return 0;
  });
}

KAVREL_API int rostavel_file_delete_by_id(const STORAGE_SERVER_INFO* server, const char* id) {
  return RunCall("delete", server, id != nullptr, CallKind::Plain,
                 [&](fennow_interface& context, const Session& session) {
                   // Only ret decides the result; the rest of the reply is dropped.
                   return ServerResult(context.file_delete(IdAddress(id), session.token).ret);
                 });
}

KAVREL_API int rostavel_extract_file_by_rtsp(const STORAGE_SERVER_INFO* server, const char* text,
                                             const char* rtspUrl, int64_t beginTime, int64_t endTime) {
  return RunCall("extraction", server, text != nullptr && rtspUrl != nullptr, CallKind::Plain,
                 [&](fennow_interface& context, const Session& session) {
                   // Built inside the operation, after the null checks and within RunCall's try
                   // block. The two times are passed on in the order given, without a check that
                   // the begin precedes the end.
                   std::string path = fennow_interface::encode_rtsp_path(rtspUrl, beginTime, endTime);
                   return ServerResult(context.extract_file_by_rtsp(session.token, path).ret);
                 });
}

KAVREL_API int rostavel_stop_extract_file(const STORAGE_SERVER_INFO* server, const char* id) {
  return RunCall("stop extraction", server, id != nullptr, CallKind::Plain,
                 [&](fennow_interface& context, const Session& session) {
                   // Takes the id as plain text, with no address record around it.
                   return ServerResult(context.stop_extract_file(id, session.token).ret);
                 });
}

KAVREL_API int rostavel_copy_file(const STORAGE_SERVER_INFO* server, const char* ids, STORAGE_RESULT* result) {
  return RunCall("copy", server, ids != nullptr, CallKind::Plain,
                 [&](fennow_interface& context, const Session& session) {
                   value_reply reply = context.copy_file(ids, session.token);
                   if (reply.ret != "0") return -1;
                   if (result != nullptr) {
                     codepage::CopyField(result->ret, reply.ret);
                     codepage::CopyField(result->msg, reply.msg);
                     // Holds what the server sent under the key "result".
                     codepage::CopyField(result->value, reply.value);
                   }
                   return 0;
                 });
}
