// One login context of the storage server's REST protocol: builds each
// request's URL, sends it through the HTTP transport and reads the reply.
// Made for one exported call and used by one thread.
#pragma once

#include <cstdint>
#include <string>

#include "CHttpClient.h"
#include "extract_reply.h"
#include "file_info_reply.h"
#include "file_reply.h"
#include "space_reply.h"
#include "status_reply.h"
#include "token_reply.h"
#include "value_reply.h"

class fennow_interface {
 public:
  fennow_interface() = default;
  virtual ~fennow_interface() = default;

  void set_server(const std::string& host, int32_t port);
  void set_user(const std::string& user);
  void set_password(const std::string& password);
  void set_progress_callback(STORAGE_PROGRESS_CALLBACK callback);
  void set_progress_data(void* data);
  void set_cancel_flag(const uint8_t* cancel);

  token_reply login();
  // node: "host:port", possibly followed by ",further entries".
  file_reply file_upload(const std::string& node, const std::string& token, const std::string& localPath,
                         const STORAGE_UPLOAD_PARAM* param);
  // address: id, or else thumbUrl / url (with beginTime and endTime).
  // 0 when the whole file arrived at localPath; on failure whatever was
  // there stays as it was.
  int get_thumbnail(const file_reply& address, const std::string& token, const std::string& localPath);
  int file_download(const file_reply& address, const std::string& token, const std::string& localPath);
  file_info_reply get_file_info(const file_reply& address, const std::string& token);
  value_reply get_rtsp_path(const file_reply& address, const std::string& token);
  space_reply get_space_info(const std::string& token);
  status_reply file_delete(const file_reply& address, const std::string& token);
  extract_reply extract_file_by_rtsp(const std::string& token, const std::string& encodedRtspPath);
  status_reply stop_extract_file(const std::string& id, const std::string& token);
  value_reply copy_file(const std::string& ids, const std::string& token);

  // The rtspPath parameter of an extraction.
  static std::string encode_rtsp_path(const std::string& rtspUrl, int64_t beginTime, int64_t endTime);

 private:
  std::string base_url() const;
  std::string credentials() const;
  // Sends a text GET and reads the reply's fields; a failed transfer reads
  // nothing.
  void get_reply(const char* operation, const std::string& url, const ReplyFields& fields);
  int get_file(const char* operation, const std::string& url, const std::string& localPath,
               STORAGE_PROGRESS_CALLBACK progress, void* progressData);

  CHttpClient http_;
  std::string host_;
  int32_t port_ = 0;
  std::string user_;
  std::string password_;
  STORAGE_PROGRESS_CALLBACK progress_ = nullptr;
  void* progressData_ = nullptr;
  const uint8_t* cancel_ = nullptr;
};
