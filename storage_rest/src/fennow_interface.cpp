/*
 * Carries out the storage server's REST operations. Each one builds a URL, from base_url or for an
 * upload from the node, and sends it through http_. Text replies pass through get_reply and
 * JsonReply::Read into a record that starts empty, so a failed transfer shows as an empty ret.
 * File downloads pass through get_file, which fills a temporary file and renames it. The setters
 * must run first, because the operations take server, login and callbacks from the members.
 */
#include "fennow_interface.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <boost/format.hpp>

#include "JsonReply.h"
#include "UrlText.h"
#include "mirrel/mirrel.h"

namespace {

constexpr const char* kModule = "Rostavel";
constexpr const char* kRest = "/fennow/services/rest";

// Whether a server-given path may follow the server's port: anything but a
// leading "/" would change the host the request (and its token) goes to.
bool IsServerPath(const std::string& path) { return !path.empty() && path[0] == '/'; }

}  // namespace

void fennow_interface::set_server(const std::string& host, int32_t port) {
  host_ = host;
  port_ = port;
}
void fennow_interface::set_user(const std::string& user) { user_ = user; }
void fennow_interface::set_password(const std::string& password) { password_ = password; }
void fennow_interface::set_progress_callback(STORAGE_PROGRESS_CALLBACK callback) { progress_ = callback; }
void fennow_interface::set_progress_data(void* data) { progressData_ = data; }
// Only the pointer is kept, so the flag must stay valid until the upload returns.
void fennow_interface::set_cancel_flag(const uint8_t* cancel) { cancel_ = cancel; }

std::string fennow_interface::base_url() const { return (boost::format("http://%s:%d") % host_ % port_).str(); }

// Goes to the transport with each request, beside any token in the URL. With no user and no
// password it is just ":".
std::string fennow_interface::credentials() const { return user_ + ":" + password_; }

// The fields point into the calling method's local record, which is filled in place. A failed
// transfer is logged and leaves that record empty; the caller notices because ret is then not "0".
void fennow_interface::get_reply(const char* operation, const std::string& url, const ReplyFields& fields) {
  std::string text;
  int result = http_.GetToText(url, credentials(), text);
  if (result != 0) {
    mirrel_write(MIRREL_ERROR, kModule, "%s on %s:%d failed, transfer code %d", operation, host_.c_str(), port_,
                 result);
    return;
  }
  JsonReply::Read(text, fields);
}

token_reply fennow_interface::login() {
  // The server takes the password in the query; this URL is never logged.
  std::string url = base_url() + (boost::format("%s/operationService/getTokenInfo?username=%s&&password=%s") %
                                  kRest % UrlEncode(user_) % UrlEncode(password_))
                                     .str();
  token_reply reply;
  get_reply("login", url, reply.Fields());
  return reply;
}

// Sends to the first entry of node, which need not be the host given to set_server:
// "hostA:8080,hostB:8081" gives host "hostA" and port "8080". A failure before or during the
// transfer returns an empty record.
file_reply fennow_interface::file_upload(const std::string& node, const std::string& token,
                                         const std::string& localPath, const STORAGE_UPLOAD_PARAM* param) {
  file_reply reply;
  // Without a comma, find gives npos and substr keeps the whole text.
  std::string first = node.substr(0, node.find(','));
  size_t colon = first.find(':');
  if (colon == std::string::npos) {
    mirrel_write(MIRREL_ERROR, kModule, "upload: storage node \"%s\" has no port; nothing sent", first.c_str());
    return reply;
  }
  std::string host = first.substr(0, colon);
  std::string port = first.substr(colon + 1);
  std::string url = (boost::format("http://%s:%s%s/uploadService/httpFileUpload?token=%s") % host % port % kRest %
                     UrlEncode(token))
                        .str();
  std::string text;
  int result = http_.PostMultipart(url, credentials(), host + ":" + port, localPath, param, text, progress_,
                                   progressData_, cancel_);
  if (result != 0) {
    mirrel_write(MIRREL_ERROR, kModule, "upload to %s:%s failed, transfer code %d", host.c_str(), port.c_str(),
                 result);
    return reply;
  }
  JsonReply::Read(text, reply.Fields());
  return reply;
}

// Each failure returns -1; the transfer code itself goes only to the log.
int fennow_interface::get_file(const char* operation, const std::string& url, const std::string& localPath,
                               STORAGE_PROGRESS_CALLBACK progress, void* progressData) {
  // The file arrives beside its final name and takes that name only when
  // whole: a process that dies mid-way leaves no part under the real name,
  // and a failure leaves a file that was there as it was.
  std::string partPath = localPath + ".partXXXXXX";
  // mkstemp replaces the six X in place and creates a new file, so two downloads to one path do
  // not share a part. The part lies in the target's directory, which lets rename swap it in as one
  // step. It is created with mode 0600, and the rename keeps that mode.
  const int fd = mkstemp(partPath.data());
  FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (file == nullptr) {
    // fdopen can fail after mkstemp has succeeded; the descriptor and the empty file must then be
    // removed here.
    if (fd >= 0) {
      close(fd);
      std::remove(partPath.c_str());
    }
    mirrel_write(MIRREL_ERROR, kModule, "%s: cannot write beside \"%s\"", operation, localPath.c_str());
    return -1;
  }
  int result = http_.GetToFile(url, credentials(), file, progress, progressData);
  // Closing flushes the last buffered bytes, so a full disk may show only now. An earlier transfer
  // code is kept rather than overwritten.
  if (std::fclose(file) != 0 && result == 0) result = -1;
  if (result == 0 && std::rename(partPath.c_str(), localPath.c_str()) == 0) return 0;
  std::remove(partPath.c_str());
  // Only a failed rename gets here with result still 0; a failed close has set it to -1 and is
  // logged below as the transfer code.
  if (result == 0) {
    mirrel_write(MIRREL_ERROR, kModule, "%s: cannot write \"%s\"", operation, localPath.c_str());
    return -1;
  }
  mirrel_write(MIRREL_ERROR, kModule, "%s from %s:%d failed, transfer code %d", operation, host_.c_str(), port_,
               result);
  return -1;
}

int fennow_interface::get_thumbnail(const file_reply& address, const std::string& token,
                                    const std::string& localPath) {
  std::string url;
  if (!address.id.empty()) {
    url = base_url() +
          (boost::format("%s/CRL/getThumbnail?id=%s&token=%s") % kRest % UrlEncode(address.id) % UrlEncode(token))
              .str();
  } else {
    if (!IsServerPath(address.thumbUrl)) {
      mirrel_write(MIRREL_ERROR, kModule, "thumbnail: server path does not begin with \"/\"; nothing sent");
      return -1;
    }
    // The token is joined with "&", so the server's path must already hold a query: "/t?x=7"
    // becomes "/t?x=7&token=" and the token.
    url = base_url() + address.thumbUrl + "&token=" + UrlEncode(token);
  }
  return get_file("thumbnail", url, localPath, progress_, progressData_);
}

int fennow_interface::file_download(const file_reply& address, const std::string& token,
                                    const std::string& localPath) {
  std::string url;
  // Both times are sent even when empty, as "&btime=&etime=", and end up after the token in either
  // form of the URL.
  std::string times = "&btime=" + UrlEncode(address.beginTime) + "&etime=" + UrlEncode(address.endTime);
  if (!address.id.empty()) {
    url = base_url() + (boost::format("%s/CRL/downloadFile?id=%s&token=%s") % kRest % UrlEncode(address.id) %
                        UrlEncode(token))
                           .str();
  } else {
    if (!IsServerPath(address.url)) {
      mirrel_write(MIRREL_ERROR, kModule, "download: server path does not begin with \"/\"; nothing sent");
      return -1;
    }
    url = base_url() + address.url + "&token=" + UrlEncode(token);
  }
  return get_file("download", url + times, localPath, progress_, progressData_);
}

file_info_reply fennow_interface::get_file_info(const file_reply& address, const std::string& token) {
  file_info_reply reply;
  get_reply("file information",
            base_url() + (boost::format("%s/dataInfoService/getFileInfo?id=%s&token=%s") % kRest %
                          UrlEncode(address.id) % UrlEncode(token))
                             .str(),
            reply.Fields());
  return reply;
}

// Gives Fields the key "rtspPath" where copy_file gives "result", so one record type serves both
// replies.
value_reply fennow_interface::get_rtsp_path(const file_reply& address, const std::string& token) {
  value_reply reply;
  get_reply("RTSP path",
            base_url() + (boost::format("%s/dataInfoService/getRtspPath?id=%s&token=%s") % kRest %
                          UrlEncode(address.id) % UrlEncode(token))
                             .str(),
            reply.Fields("rtspPath"));
  return reply;
}

space_reply fennow_interface::get_space_info(const std::string& token) {
  space_reply reply;
  get_reply("space", base_url() + (boost::format("%s/CRL/getSpaceInfo?&token=%s") % kRest % UrlEncode(token)).str(),
            reply.Fields());
  return reply;
}

// An empty ret means that no usable answer came back, not that the file is still there: the
// connection may break after the server has acted.
status_reply fennow_interface::file_delete(const file_reply& address, const std::string& token) {
  status_reply reply;
  get_reply("delete",
            base_url() + (boost::format("%s/CRL/deleteFiles?id=%s&token=%s") % kRest % UrlEncode(address.id) %
                          UrlEncode(token))
                             .str(),
            reply.Fields());
  return reply;
}

// With 10 and 20 as times, the text "&url_type=2&btime=10&etime=20" is appended to rtspUrl, and
// the whole is then encoded as Base64.
std::string fennow_interface::encode_rtsp_path(const std::string& rtspUrl, int64_t beginTime, int64_t endTime) {
  return Base64Encode(rtspUrl + (boost::format("&url_type=2&btime=%d&etime=%d") % beginTime % endTime).str());
}

// Expects the output of encode_rtsp_path and percent-encodes it once more for the query. The
// fileSize parameter is the same 100000 in each request.
extract_reply fennow_interface::extract_file_by_rtsp(const std::string& token, const std::string& encodedRtspPath) {
  extract_reply reply;
  get_reply("extraction",
            base_url() + (boost::format("%s/CRL/extractFileByRTSP?rtspPath=%s&fileSize=%d&token=%s") % kRest %
                          UrlEncode(encodedRtspPath) % 100000 % UrlEncode(token))
                             .str(),
            reply.Fields());
  return reply;
}

status_reply fennow_interface::stop_extract_file(const std::string& id, const std::string& token) {
  status_reply reply;
  get_reply("stop extraction",
            base_url() + (boost::format("%s/CRL/stopExtractFile?id=%s&token=%s") % kRest % UrlEncode(id) %
                          UrlEncode(token))
                             .str(),
            reply.Fields());
  return reply;
}

// ids travels as one query value, so a comma inside it is sent as "%2C".
value_reply fennow_interface::copy_file(const std::string& ids, const std::string& token) {
  value_reply reply;
  get_reply("copy",
            base_url() +
                (boost::format("%s/CRL/copyFile?ids=%s&token=%s") % kRest % UrlEncode(ids) % UrlEncode(token)).str(),
            reply.Fields("result"));
  return reply;
}
