// HTTP transport of the storage client: GETs into a file or a text and the
// multipart upload, each on its own libcurl handles on the caller's thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "rostavel/rostavel.h"

class CHttpClient {
 public:
  CHttpClient() = default;
  CHttpClient(const CHttpClient&) = delete;
  CHttpClient& operator=(const CHttpClient&) = delete;
  virtual ~CHttpClient() = default;

  // Result: libcurl's code (0 = success), or 2 when no handle can be made.
  // An HTTP error status fails with CURLE_HTTP_RETURNED_ERROR and writes
  // nothing of the error page into the file. At most 5 redirects are
  // followed, to http or https only; a text reply over 1 MiB fails with
  // CURLE_WRITE_ERROR.
  int GetToFile(const std::string& url, const std::string& credentials, FILE* file,
                STORAGE_PROGRESS_CALLBACK progress, void* progressData);
  int GetToText(const std::string& url, const std::string& credentials, std::string& reply);

  // Result: 0 when the transfer completed with the whole body sent (the
  // reply tells whether the server took the file), 25 when a handle cannot
  // be made or localPath is not a regular file (nothing is sent), -1 when
  // waiting on the sockets failed, CURLE_ABORTED_BY_CALLBACK when cancelled
  // (before the start too: then nothing is sent), CURLE_SEND_ERROR when the
  // server answered before it had the whole body, or libcurl's code of a
  // failed transfer.
  int PostMultipart(const std::string& url, const std::string& credentials, const std::string& host,
                    const std::string& localPath, const STORAGE_UPLOAD_PARAM* param, std::string& reply,
                    STORAGE_PROGRESS_CALLBACK progress, void* progressData, const uint8_t* cancel);
};
