/*
 * Runs the storage client's HTTP transfers on libcurl. The two GETs block in one easy handle,
 * while the upload is driven through a multi handle so that the caller's cancel flag can be looked
 * at between rounds. Received bytes go through a sink into an open file or a bounded string, and
 * progress goes through a TransferProgress that is finished only after success. Results are 0 for
 * success, otherwise a curl code or -1.
 */
#include "CHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

#include <boost/filesystem.hpp>
#include <boost/lexical_cast.hpp>

#include "RostavelSettings.h"
#include "StorageLock.h"
#include "TransferProgress.h"
#include "codepage/codepage.h"

namespace {

// Each round of the upload's wait is short so that a cancel takes effect
// promptly; the flag is looked at after every round.
constexpr int kUploadWaitMs = 100;
// Redirects the GETs follow, each to http or https only.
constexpr long kMaxRedirects = 5;
// The server's text replies are a few hundred bytes of JSON; nothing larger
// is kept in memory.
constexpr size_t kMaxReplyBytes = 1024 * 1024;

// libcurl passes size as 1, so the item count from fwrite is also the byte count it expects. A
// short write, as on a full disk, or a null file makes the counts differ and ends the transfer
// with a write error.
size_t FileSink(char* data, size_t size, size_t count, void* file) {
  if (file == nullptr) return 0;
  return std::fwrite(data, size, count, static_cast<FILE*>(file));
}

size_t TextSink(char* data, size_t size, size_t count, void* text) {
  if (text == nullptr || data == nullptr) return CURL_WRITEFUNC_ERROR;
  auto* reply = static_cast<std::string*>(text);
  // The inner min keeps the subtraction from wrapping below zero. With 1,048,000 bytes held, 576
  // are left, so a block of 600 is refused whole and the transfer fails; the earlier bytes stay in
  // the reply.
  if (size * count > kMaxReplyBytes - std::min(reply->size(), kMaxReplyBytes)) return CURL_WRITEFUNC_ERROR;
  reply->append(data, size * count);
  return size * count;
}

void SetCommon(CURL* handle, const std::string& url, const std::string& credentials, long connectTimeout) {
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_USERPWD, credentials.c_str());
  // Keeps libcurl from using signals for its timeouts, which would be unsafe with calls running on
  // several threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, connectTimeout);
  // No limit on the whole transfer, but a peer that stops moving bytes
  // must not hold the caller forever.
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, RostavelSettings::StallTimeoutSeconds());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Counts only where following is switched on, as both GETs do; the upload does not follow a
  // redirect.
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
}

// Whether the whole request body went out: a server may answer before it
// has read the file, and such an answer is no upload of it.
bool WholeBodySent(CURL* handle) {
  curl_off_t sent = 0;
  curl_off_t length = -1;
  if (curl_easy_getinfo(handle, CURLINFO_SIZE_UPLOAD_T, &sent) != CURLE_OK ||
      curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_UPLOAD_T, &length) != CURLE_OK) {
    return false;
  }
  // A length that libcurl does not know is reported as -1 and counts as not sent.
  return length >= 0 && sent == length;
}

// The flag may be set by another thread during the upload, hence the atomic load. Relaxed order is
// enough because no other data is read on the strength of it.
bool CancelRequested(const uint8_t* cancel) {
  return cancel != nullptr && __atomic_load_n(cancel, __ATOMIC_RELAXED) == 1;
}

// The upload's form: docSize, docTitle, dirId and the file itself, read
// from disk while it is sent. Built under the library's lock.
curl_mime* BuildForm(CURL* handle, const std::string& localPath, const std::string& dirId,
                     const std::string& docTitle, int64_t& fileSize) {
  std::lock_guard<std::mutex> guard(StorageLock());
  boost::system::error_code error;
  boost::filesystem::path path(localPath);
  // With the error argument a missing path gives false instead of an exception.
  if (!boost::filesystem::is_regular_file(path, error)) return nullptr;
  auto size = boost::filesystem::file_size(path, error);
  if (error) return nullptr;
  fileSize = static_cast<int64_t>(size);

  curl_mime* form = curl_mime_init(handle);
  if (form == nullptr) return nullptr;
  auto addText = [form](const char* name, const std::string& value) {
    curl_mimepart* part = curl_mime_addpart(form);
    curl_mime_name(part, name);
    curl_mime_data(part, value.data(), value.size());
  };
  addText("docSize", boost::lexical_cast<std::string>(fileSize));
  addText("docTitle", docTitle);
  addText("dirId", dirId);
  curl_mimepart* file = curl_mime_addpart(form);
  curl_mime_name(file, "file");
  // Only the path is kept here and the contents are read during sending, so the file must stay in
  // place until the transfer ends.
  if (curl_mime_filedata(file, localPath.c_str()) != CURLE_OK) {
    curl_mime_free(form);
    return nullptr;
  }
  // Must follow curl_mime_filedata, which sets the sent name itself from the local path; this call
  // replaces it with the UTF-8 form.
  curl_mime_filename(file, codepage::GbkToUtf8(path.filename().string()).c_str());
  curl_mime_type(file, "application/octet-stream");
  return form;
}

// Drives the transfer until it ends or the caller cancels it.
int DriveUpload(CURLM* multi, const uint8_t* cancel) {
  int running = 1;
  while (running > 0) {
    if (curl_multi_perform(multi, &running) != CURLM_OK) return -1;
    if (running == 0) break;
    // Returns early when a socket is ready, so 100 ms is the longest wait of a round, not a fixed
    // delay.
    if (curl_multi_poll(multi, nullptr, 0, kUploadWaitMs, nullptr) != CURLM_OK) return -1;
    if (CancelRequested(cancel)) return CURLE_ABORTED_BY_CALLBACK;
  }
  int left = 0;
  // No running transfer means only that it has ended; whether it succeeded stands in the DONE
  // message. A refused connection, for example, also brings running to 0.
  while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
    if (msg->msg == CURLMSG_DONE) return static_cast<int>(msg->data.result);
  }
  return -1;
}

}  // namespace

// The caller keeps ownership of the file: it is neither flushed nor closed here, and after a
// failure it may hold part of the data.
int CHttpClient::GetToFile(const std::string& url, const std::string& credentials, FILE* file,
                           STORAGE_PROGRESS_CALLBACK progress, void* progressData) {
  CURL* handle = curl_easy_init();
  if (handle == nullptr) return 2;
  SetCommon(handle, url, credentials, 30L);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &FileSink);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, file);
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  // An error page is not the file asked for.
  curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
  TransferProgress reporter(progress, progressData);
  reporter.Install(handle);
  CURLcode result = curl_easy_perform(handle);
  curl_easy_cleanup(handle);
  if (result == CURLE_OK) reporter.Finish();
  return static_cast<int>(result);
}

// An HTTP error status is not a failure here: the body is still collected and 0 returned, so the
// caller must judge the text. The reply is appended to, not cleared first.
int CHttpClient::GetToText(const std::string& url, const std::string& credentials, std::string& reply) {
  CURL* handle = curl_easy_init();
  if (handle == nullptr) return 2;
  SetCommon(handle, url, credentials, 10L);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &TextSink);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply);
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  CURLcode result = curl_easy_perform(handle);
  curl_easy_cleanup(handle);
  return static_cast<int>(result);
}

int CHttpClient::PostMultipart(const std::string& url, const std::string& credentials, const std::string& host,
                               const std::string& localPath, const STORAGE_UPLOAD_PARAM* param,
                               std::string& reply, STORAGE_PROGRESS_CALLBACK progress, void* progressData,
                               const uint8_t* cancel) {
  std::string dirId;
  std::string docTitle;
  if (param != nullptr) {
    // A field filled to its last byte has no NUL, so the length is bounded by the field's width.
    dirId.assign(param->dirId, strnlen(param->dirId, sizeof(param->dirId)));
    docTitle.assign(param->docTitle, strnlen(param->docTitle, sizeof(param->docTitle)));
  }
  CURLM* multi = curl_multi_init();
  CURL* handle = curl_easy_init();
  if (multi == nullptr || handle == nullptr) {
    if (handle != nullptr) curl_easy_cleanup(handle);
    if (multi != nullptr) curl_multi_cleanup(multi);
    return 25;
  }
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Content-Type: Multipart/form-data");
  headers = curl_slist_append(headers, "User-Agent: Http storage client");
  headers = curl_slist_append(headers, ("Host: " + host).c_str());
  headers = curl_slist_append(headers, "Connection: Keep-Alive");
  // An empty value removes the header, so libcurl does not hold back the body to wait for a "100
  // Continue".
  headers = curl_slist_append(headers, "Expect:");

  int64_t fileSize = 0;
  curl_mime* form = BuildForm(handle, localPath, dirId, docTitle, fileSize);
  // Stays the result when the form cannot be built, for example because the local file is missing.
  int result = 25;
  if (form != nullptr && CancelRequested(cancel)) {
    result = CURLE_ABORTED_BY_CALLBACK;  // cancelled before anything was sent
  } else if (form != nullptr) {
    SetCommon(handle, url, credentials, 60L);
    // libcurl keeps the pointer and does not copy the list, so the headers must live until the
    // transfer is over.
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_MIMEPOST, form);
    curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "POST");
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &TextSink);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply);
    TransferProgress reporter(progress, progressData, fileSize);
    reporter.Install(handle);
    curl_multi_add_handle(multi, handle);
    result = DriveUpload(multi, cancel);
    // Needed after a cancel too, where it takes the unfinished transfer out of the multi handle
    // before the easy handle is cleaned up.
    curl_multi_remove_handle(multi, handle);
    // Turns an early answer into a failure and so also skips Finish. It reads the counts from the
    // handle, so it must come before the cleanup.
    if (result == 0 && !WholeBodySent(handle)) result = CURLE_SEND_ERROR;
    if (result == 0) reporter.Finish();
  }
  // The easy handle goes first because it still refers to the form and the headers. Both of those
  // may be null, which their free functions accept.
  curl_easy_cleanup(handle);
  curl_mime_free(form);
  curl_slist_free_all(headers);
  curl_multi_cleanup(multi);
  return result;
}
