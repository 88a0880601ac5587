// Hands libcurl's progress to the caller's callback so that no value ever
// goes down and a completed transfer ends with a call where now equals
// total. For an upload, the multipart body is larger than the file; the
// caller sees the file's share of it, so the totals are the file's size.
#pragma once

#include <curl/curl.h>

#include <cstdint>

#include "rostavel/rostavel.h"

class TransferProgress {
 public:
  // uploadFileSize < 0 reports a download.
  TransferProgress(STORAGE_PROGRESS_CALLBACK callback, void* userData, int64_t uploadFileSize = -1);

  // Installs the reporting on a handle when both callback and data exist.
  void Install(CURL* handle);
  // After a completed transfer: the closing call with now equal to total.
  void Finish();

 private:
  static int OnProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow);
  int Report(double dlTotal, double dlNow, double ulTotal, double ulNow);

  STORAGE_PROGRESS_CALLBACK callback_;
  void* userData_;
  int64_t uploadFileSize_;
  bool aborted_ = false;
  double last_[4] = {0, 0, 0, 0};
};
