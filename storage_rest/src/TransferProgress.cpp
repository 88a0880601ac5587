/*
 * Turns libcurl's progress calls into calls of the user's callback. Install registers OnProgress,
 * which scales upload counts to the file's size and hands them to Report, the keeper of the
 * running maxima in last_. Finish adds the closing report, and aborted_ stops further callbacks
 * once one has returned non-zero.
 */
#include "TransferProgress.h"

#include <algorithm>

TransferProgress::TransferProgress(STORAGE_PROGRESS_CALLBACK callback, void* userData, int64_t uploadFileSize)
    : callback_(callback), userData_(userData), uploadFileSize_(uploadFileSize) {
  if (uploadFileSize_ >= 0) last_[2] = static_cast<double>(uploadFileSize_);
}

void TransferProgress::Install(CURL* handle) {
  if (callback_ == nullptr || userData_ == nullptr) return;
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &TransferProgress::OnProgress);
  // libcurl keeps this raw pointer, so the object must outlive the transfer.
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
}

int TransferProgress::OnProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                                 curl_off_t ulNow) {
  auto* me = static_cast<TransferProgress*>(self);
  double upTotal = static_cast<double>(ulTotal);
  double upNow = static_cast<double>(ulNow);
  if (me->uploadFileSize_ >= 0) {
    // The file's share of the body sent; exact at both ends of the body.
    upTotal = static_cast<double>(me->uploadFileSize_);
    // For a 1000-byte file in a 1200-byte body, 600 bytes sent are reported as 500.
    upNow = ulTotal > 0 ? static_cast<double>(static_cast<long double>(me->uploadFileSize_) * ulNow / ulTotal) : 0;
  }
  return me->Report(static_cast<double>(dlTotal), static_cast<double>(dlNow), upTotal, upNow);
}

int TransferProgress::Report(double dlTotal, double dlNow, double ulTotal, double ulNow) {
  if (aborted_) return 1;
  const double values[4] = {dlTotal, dlNow, ulTotal, ulNow};
  for (int i = 0; i < 4; ++i) last_[i] = std::max(last_[i], values[i]);
  if (callback_(userData_, last_[0], last_[1], last_[2], last_[3]) != 0) {
    aborted_ = true;
    // A non-zero return makes libcurl abort the transfer.
    return 1;
  }
  return 0;
}

void TransferProgress::Finish() {
  if (callback_ == nullptr || userData_ == nullptr || aborted_) return;
  double dlDone = std::max(last_[0], last_[1]);
  double ulDone = std::max(last_[2], last_[3]);
  // The last report already showed completion, so a second one is not sent.
  if (last_[0] == dlDone && last_[1] == dlDone && last_[2] == ulDone && last_[3] == ulDone) return;
  Report(dlDone, dlDone, ulDone, ulDone);
}
