// A stand-in for the platform's storage server on 127.0.0.1: token login,
// multipart upload, downloads, thumbnails, file information, RTSP paths,
// space, delete, extraction and copy, over files in a folder. Switches make
// it refuse, answer with error pages, answer slowly or cut connections.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

struct StorageServerOptions {
  std::string root;      // folder that keeps the files (must exist)
  std::string user = "admin";
  std::string password = "admin";
  std::string token = "0123456789abcdef0123456789abcdef";  // what the login hands out
  std::string node;      // node the login names; empty: this server
  int port = 0;          // 0: any free port
};

// Behaviour switches; may be changed while the server runs.
struct StorageSwitches {
  std::string loginRet = "0";      // ret of every login answer
  std::string operationRet = "0";  // non-"0": every other JSON answer is a refusal with this ret
  std::string operationMsg = "操作失败";
  int errorStatus = 0;             // non-zero: every request gets this status and an HTML page
  bool redirectOnce = false;       // answer 302 to the same target with "&moved=1" added
  bool redirectAlways = false;     // answer every request 302 to its target with one more "&moved=1"
  std::string redirectTo;          // non-empty: answer every request 302 to this location
  int64_t answerUploadAfter = -1;  // answer an upload "ret 0" after this many body bytes, unread rest
  int answerDelayMs = 0;           // wait before each answer
  int chunkDelayMs = 0;            // wait per received or sent chunk of a file
  // Cutting connections looks for the socket among the process's
  // descriptors: use these with the server running as its own process.
  int64_t dropUploadAfter = -1;    // cut the connection after this many body bytes of an upload
  int64_t dropDownloadAfter = -1;  // cut the connection after this many bytes of a file sent
};

// One request as the server saw it.
struct StorageRequest {
  std::string method;
  std::string target;         // raw request target, query included
  std::string path;
  std::map<std::string, std::string> params;
  std::string authorization;  // Authorization header
  std::string host;           // Host header
  std::string contentType;
  std::string userAgent;
  std::map<std::string, std::string> form;  // upload: the plain fields
  std::string fileName;                      // upload: the file part's file name
};

class StorageServer {
 public:
  explicit StorageServer(StorageServerOptions options);
  ~StorageServer();
  StorageServer(const StorageServer&) = delete;
  StorageServer& operator=(const StorageServer&) = delete;

  // Binds 127.0.0.1 and serves on a thread of its own. False when it cannot bind.
  bool Start();
  void Stop();
  int port() const { return port_; }
  const StorageServerOptions& options() const { return options_; }

  void SetSwitches(const StorageSwitches& switches);
  // A fixed body answered (status 200) instead of the JSON of one
  // operation, named by the last part of its path ("getSpaceInfo").
  void SetCannedReply(const std::string& operation, const std::string& body);

  std::vector<StorageRequest> Requests() const;
  void ClearRequests();
  // Stored files by id (extraction jobs included, with their RTSP texts).
  std::vector<std::string> FileIds() const;
  std::vector<std::string> ExtractionIds() const;
  std::string FilePath(const std::string& id) const;
  // The decoded rtspPath parameter of the last extraction.
  std::string LastExtractionSource() const;

 private:
  struct Doc;
  void Route();
  bool Prelude(const httplib::Request& req, httplib::Response& res, StorageRequest& logged);
  bool TokenOk(const httplib::Request& req, httplib::Response& res);
  bool Refused(httplib::Response& res);
  void Pause(int ms);
  void Record(StorageRequest logged);
  void Answer(const std::string& operation, httplib::Response& res, const std::string& json);

  void OnLogin(const httplib::Request& req, httplib::Response& res);
  void OnUpload(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader);
  void OnDownload(const httplib::Request& req, httplib::Response& res);
  void OnThumbnail(const httplib::Request& req, httplib::Response& res);
  void OnFileInfo(const httplib::Request& req, httplib::Response& res);
  void OnRtspPath(const httplib::Request& req, httplib::Response& res);
  void OnSpace(const httplib::Request& req, httplib::Response& res);
  void OnDelete(const httplib::Request& req, httplib::Response& res);
  void OnExtract(const httplib::Request& req, httplib::Response& res);
  void OnStopExtract(const httplib::Request& req, httplib::Response& res);
  void OnCopy(const httplib::Request& req, httplib::Response& res);

  std::string NewId();
  StorageSwitches switches() const;

  StorageServerOptions options_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;

  mutable std::mutex mutex_;
  // Orders a connection cut (which walks the process's descriptors) with
  // the stop that closes the listening socket.
  std::mutex descriptorLock_;
  std::condition_variable wake_;
  bool stopping_ = false;
  StorageSwitches switches_;
  std::map<std::string, std::string> canned_;
  std::vector<StorageRequest> requests_;
  std::map<std::string, std::shared_ptr<Doc>> docs_;
  std::map<std::string, std::string> extractions_;  // id -> decoded RTSP text
  std::string lastExtraction_;
  uint64_t nextId_ = 1;
};
