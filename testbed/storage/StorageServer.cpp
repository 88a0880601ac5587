#include "StorageServer.h"

#include <dirent.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <netinet/in.h>

#include <json/json.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "UploadReceiver.h"
#include "testbed/ListenInBackground.h"

namespace {

constexpr const char* kRest = "/fennow/services/rest";
constexpr size_t kChunk = 64 * 1024;

std::string ToJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

// ret is a string in the JSON, not a number, with "0" for success; callers add further fields to
// the returned object.
Json::Value Status(const std::string& ret, const std::string& msg) {
  Json::Value v;
  v["ret"] = ret;
  v["msg"] = msg;
  return v;
}

std::string NowMs() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// Empty, or a decimal number with an optional sign.
bool IsTimeParam(const std::string& v) {
  // start skips a leading minus, so "-5" passes. A lone "-" needs the check below, because a
  // search from position 1 finds nothing wrong in it.
  size_t start = !v.empty() && v[0] == '-' ? 1 : 0;
  if (start == 1 && v.size() == 1) return false;
  return v.find_first_not_of("0123456789", start) == std::string::npos;
}

// An RTSP address followed by the extraction's suffix with two times.
bool IsExtractionSource(const std::string& source) {
  size_t suffix = source.rfind("&url_type=2&btime=");
  if (source.rfind("rtsp://", 0) != 0 || suffix == std::string::npos || suffix <= 7) return false;
  // 18 here and 7 below are the lengths of the two marker texts and must change with them.
  std::string times = source.substr(suffix + 18);
  size_t etime = times.find("&etime=");
  if (etime == std::string::npos) return false;
  std::string begin = times.substr(0, etime);
  std::string end = times.substr(etime + 7);
  // IsTimeParam accepts an empty text, so emptiness is ruled out separately. Another parameter
  // after etime fails too, since it would bring non-digits into end.
  return !begin.empty() && !end.empty() && IsTimeParam(begin) && IsTimeParam(end);
}

// Port in host byte order, or -1 for a failed call or a socket that is not IPv4; -1 matches no
// real port, so DropConnection passes over such descriptors.
int LocalPort(int fd) {
  sockaddr_storage addr{};
  socklen_t len = sizeof(addr);
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || addr.ss_family != AF_INET) return -1;
  return ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
}

// A listening socket has no peer, so it yields -1 and is never the one DropConnection cuts.
int PeerPort(int fd) {
  sockaddr_storage addr{};
  socklen_t len = sizeof(addr);
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || addr.ss_family != AF_INET) return -1;
  return ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
}

// Cuts the connection of a request mid-transfer, as a crashed server or a
// broken network would: the server library gives no handle on its socket,
// so it is found among the process's descriptors by its two ports.
void DropConnection(int serverPort, int peerPort) {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return;
  while (dirent* entry = readdir(dir)) {
    int fd = std::atoi(entry->d_name);
    struct stat st {};
    // Skips the standard streams, and with them the entries "." and "..", which atoi turns into 0.
    if (fd <= 2 || fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
    // shutdown ends the traffic but leaves the descriptor open, since the server library still
    // owns it and closes it later. Both ports must match: a client socket in the same process has
    // them the other way round.
    if (LocalPort(fd) == serverPort && PeerPort(fd) == peerPort) shutdown(fd, SHUT_RDWR);
  }
  closedir(dir);
}

std::string Base64Decode(const std::string& text) {
  if (text.empty() || text.size() % 4 != 0) return "";
  // Four characters of text give three bytes, so this is the full length EVP_DecodeBlock writes.
  std::string out(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return "";
  // EVP_DecodeBlock counts padding as decoded zero bytes, so they are cut off here: "QUI=" gives n
  // 3 and pad 1, which leaves "AB".
  size_t pad = text.size() - text.find_last_not_of('=') - 1;
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

}  // namespace

// Record of one stored file. It is not changed once it is in docs_, so handlers copy the
// shared_ptr under mutex_ and read the fields after releasing it, even if the entry is erased
// meanwhile.
struct StorageServer::Doc {
  std::string name;  // UTF-8, as the upload's file name
  std::string title;
  std::string dirId;
  std::string md5;
  int64_t size = 0;
  std::string createTime;
};

StorageServer::StorageServer(StorageServerOptions options) : options_(std::move(options)) {}

StorageServer::~StorageServer() { Stop(); }

// Routes are registered and the port is bound before the thread starts, so on return port_ already
// holds the real port, also when options_.port is 0, and a failed bind shows in the result instead
// of on the thread.
bool StorageServer::Start() {
  server_ = std::make_unique<httplib::Server>();
  Route();
  testbed::ListenAlone(*server_);
  port_ = options_.port == 0 ? server_->bind_to_any_port("127.0.0.1")
                             : (server_->bind_to_port("127.0.0.1", options_.port) ? options_.port : -1);
  if (port_ <= 0) {
    server_.reset();
    return false;
  }
  thread_ = testbed::ListenInBackground(*server_);
  return true;
}

// The order matters: stopping_ is set under mutex_ so that no Pause can miss the wake-up, then the
// server stops, then the thread is joined, and only then is server_ destroyed, because the thread
// runs on it. A second call finds no server and no joinable thread and does nothing more, so the
// destructor may follow an explicit Stop.
void StorageServer::Stop() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (server_) {
    std::lock_guard<std::mutex> guard(descriptorLock_);
    server_->stop();
  }
  if (thread_.joinable()) thread_.join();
  server_.reset();
}

void StorageServer::SetSwitches(const StorageSwitches& switches) {
  std::lock_guard<std::mutex> guard(mutex_);
  switches_ = switches;
}

StorageSwitches StorageServer::switches() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return switches_;
}

// The body stays in force until another one replaces it; an empty body also counts as a canned
// reply, because Answer looks only for the key.
void StorageServer::SetCannedReply(const std::string& operation, const std::string& body) {
  std::lock_guard<std::mutex> guard(mutex_);
  canned_[operation] = body;
}

std::vector<StorageRequest> StorageServer::Requests() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return requests_;
}

void StorageServer::ClearRequests() {
  std::lock_guard<std::mutex> guard(mutex_);
  requests_.clear();
}

// The ids come out in the map's text order, which is the order of creation as long as the numbers
// keep to six digits.
std::vector<std::string> StorageServer::FileIds() const {
  std::lock_guard<std::mutex> guard(mutex_);
  std::vector<std::string> ids;
  for (const auto& [id, doc] : docs_) ids.push_back(id);
  return ids;
}

std::vector<std::string> StorageServer::ExtractionIds() const {
  std::lock_guard<std::mutex> guard(mutex_);
  std::vector<std::string> ids;
  for (const auto& [id, source] : extractions_) ids.push_back(id);
  return ids;
}

std::string StorageServer::LastExtractionSource() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return lastExtraction_;
}

// Only joins the names, without checking that the id exists; the handlers pass ids made by NewId
// or found in docs_.
std::string StorageServer::FilePath(const std::string& id) const { return options_.root + "/" + id; }

// Uploads, copies and extractions draw on one counter, so an id is never shared between docs_ and
// extractions_. With nextId_ at 7 the result is "doc000007"; numbers above 999999 simply get
// longer, and 20 digits still fit the buffer.
std::string StorageServer::NewId() {
  std::lock_guard<std::mutex> guard(mutex_);
  char id[32];
  std::snprintf(id, sizeof(id), "doc%06llu", static_cast<unsigned long long>(nextId_++));
  return id;
}

// Waits on wake_ instead of sleeping, so that Stop can end a long delay at once. The wait releases
// mutex_, so other requests go on meanwhile; zero or a negative time returns without locking.
void StorageServer::Pause(int ms) {
  if (ms <= 0) return;
  std::unique_lock<std::mutex> lock(mutex_);
  wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

void StorageServer::Record(StorageRequest logged) {
  std::lock_guard<std::mutex> guard(mutex_);
  requests_.push_back(std::move(logged));
}

void StorageServer::Route() {
  auto get = [this](const std::string& path, void (StorageServer::*handler)(const httplib::Request&,
                                                                          httplib::Response&)) {
    // The lambda turns a member function pointer into the callable the library wants. It captures
    // this, so the server object must not outlive the StorageServer.
    server_->Get(std::string(kRest) + path,
                 [this, handler](const httplib::Request& req, httplib::Response& res) { (this->*handler)(req, res); });
  };
  get("/operationService/getTokenInfo", &StorageServer::OnLogin);
  get("/CRL/downloadFile", &StorageServer::OnDownload);
  get("/CRL/getThumbnail", &StorageServer::OnThumbnail);
  get("/dataInfoService/getFileInfo", &StorageServer::OnFileInfo);
  get("/dataInfoService/getRtspPath", &StorageServer::OnRtspPath);
  get("/CRL/getSpaceInfo", &StorageServer::OnSpace);
  get("/CRL/deleteFiles", &StorageServer::OnDelete);
  get("/CRL/extractFileByRTSP", &StorageServer::OnExtract);
  get("/CRL/stopExtractFile", &StorageServer::OnStopExtract);
  get("/CRL/copyFile", &StorageServer::OnCopy);
  // The overload with a ContentReader leaves the body unread until OnUpload asks for it, so a
  // large file is not collected in memory first.
  server_->Post(std::string(kRest) + "/uploadService/httpFileUpload",
                [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
                  OnUpload(req, res, reader);
                });
  // Anything else is logged too and answered as an unknown page.
  server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    // This pattern matches every path, and the library tries handlers in the order of
    // registration, so it has to come after the GET routes above.
    StorageRequest logged;
    bool go = Prelude(req, res, logged);
    Record(logged);
    if (!go) return;
    res.status = 404;
    res.set_content("<html><body><h1>HTTP Status 404 - not found</h1></body></html>", "text/html");
  });
}

// Logs the request and applies the error-page and delay switches; false
// when the request has been answered already.
bool StorageServer::Prelude(const httplib::Request& req, httplib::Response& res, StorageRequest& logged) {
  logged.method = req.method;
  logged.target = req.target;
  logged.path = req.path;
  // A parameter given more than once is logged with its last value.
  for (const auto& [key, value] : req.params) logged.params[key] = value;
  logged.authorization = req.get_header_value("Authorization");
  logged.host = req.get_header_value("Host");
  logged.contentType = req.get_header_value("Content-Type");
  logged.userAgent = req.get_header_value("User-Agent");
  // One copy of the switches serves the whole function, so a change during the pause does not
  // affect this request. The delay comes first and therefore also holds back redirects and error
  // pages.
  StorageSwitches now = switches();
  Pause(now.answerDelayMs);
  if (!now.redirectTo.empty()) {
    res.set_redirect(now.redirectTo);
    return false;
  }
  // The added "moved" parameter is what ends redirectOnce: "/a?b=1" is sent to "/a?b=1&moved=1",
  // and that request passes. redirectAlways ignores the parameter and adds another one each time.
  if (now.redirectAlways || (now.redirectOnce && !req.has_param("moved"))) {
    res.set_redirect(req.target + (req.target.find('?') == std::string::npos ? "?" : "&") + "moved=1");
    return false;
  }
  if (now.errorStatus != 0) {
    res.status = now.errorStatus;
    res.set_content("<html><body><h1>HTTP Status " + std::to_string(now.errorStatus) + "</h1></body></html>",
                    "text/html");
    return false;
  }
  return true;
}

// On false the 401 answer is already in res, so the caller just returns. It is set directly, so a
// canned reply does not replace it.
bool StorageServer::TokenOk(const httplib::Request& req, httplib::Response& res) {
  if (req.get_param_value("token") == options_.token) return true;
  res.status = 401;
  res.set_content(ToJson(Status("1", "token无效")), "application/json; charset=utf-8");
  return false;
}

// Works like TokenOk with the sense reversed: true means the refusal has been written. Downloads
// and thumbnails do not call it, so operationRet leaves them alone.
bool StorageServer::Refused(httplib::Response& res) {
  StorageSwitches now = switches();
  if (now.operationRet == "0") return false;
  res.set_content(ToJson(Status(now.operationRet, now.operationMsg)), "application/json; charset=utf-8");
  return true;
}

// operation must equal the key given to SetCannedReply. The canned body replaces failures as well
// as successes that pass through here, and the status in res is left as it is.
void StorageServer::Answer(const std::string& operation, httplib::Response& res, const std::string& json) {
  std::string body = json;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = canned_.find(operation);
    if (it != canned_.end()) body = it->second;
  }
  res.set_content(body, "application/json; charset=utf-8");
}

void StorageServer::OnLogin(const httplib::Request& req, httplib::Response& res) {
  StorageRequest logged;
  bool go = Prelude(req, res, logged);
  Record(logged);
  if (!go) return;
  StorageSwitches now = switches();
  // The switch is looked at before the credentials, so a forced failure also hits a correct login.
  if (now.loginRet != "0") return Answer("getTokenInfo", res, ToJson(Status(now.loginRet, "登录失败")));
  if (req.get_param_value("username") != options_.user || req.get_param_value("password") != options_.password) {
    return Answer("getTokenInfo", res, ToJson(Status("1", "用户名或密码错误")));
  }
  Json::Value v = Status("0", "登录成功");
  v["token"] = options_.token;
  v["node"] = options_.node.empty() ? "127.0.0.1:" + std::to_string(port_) : options_.node;
  Answer("getTokenInfo", res, ToJson(v));
}

void StorageServer::OnUpload(const httplib::Request& req, httplib::Response& res,
                             const httplib::ContentReader& reader) {
  StorageRequest logged;
  bool go = Prelude(req, res, logged);
  // The switches are copied once, so the limits stay the same for the whole body even if
  // SetSwitches is called during the transfer.
  StorageSwitches now = switches();
  std::string id = NewId();
  // Bytes go to a ".part" name until the upload is accepted, so a file under the plain id is a
  // complete one. The id is used up even when the upload fails, which leaves gaps in the
  // numbering.
  std::string partPath = FilePath(id) + ".part";
  std::string begin = NowMs();

  // The body is read whatever the answer will be, so the connection stays usable.
  UploadReceiver upload(partPath);
  int64_t received = 0;
  bool dropped = false;
  bool early = false;
  // The gate runs before a chunk is stored and turns away the whole chunk that would pass a limit:
  // with a limit of 100 and chunks of 60 bytes, the first is taken and the second stops the read
  // at 60, since 120 is above 100. A limit of 0 stops at the first byte, and a negative one is
  // off. If both limits are passed by the same chunk, the early answer wins over the cut.
  bool complete = upload.Read(req, reader, [&](size_t size) {
    if (now.answerUploadAfter >= 0 && received + static_cast<int64_t>(size) > now.answerUploadAfter) {
      early = true;
      return false;
    }
    if (now.dropUploadAfter >= 0 && received + static_cast<int64_t>(size) > now.dropUploadAfter) {
      {
        std::lock_guard<std::mutex> guard(descriptorLock_);
        DropConnection(port_, req.remote_port);
      }
      dropped = true;
      return false;
    }
    received += static_cast<int64_t>(size);
    Pause(now.chunkDelayMs);
    return true;
  });
  logged.form = upload.form();
  logged.fileName = upload.fileName();
  // Recorded only now, because the form fields and the file name are known after the body has been
  // read.
  Record(logged);

  if (early && go) {
    // A server that takes part of the body for the whole file.
    std::remove(partPath.c_str());
    // Body bytes may still be unread on this connection, so the client is told not to use it for
    // another request.
    res.set_header("Connection", "close");
    Json::Value v = Status("0", "上传成功");
    v["id"] = id;
    return Answer("httpFileUpload", res, ToJson(v));
  }
  complete = complete && !dropped;
  // The order of the tests decides who writes the answer: TokenOk and Refused fill res themselves,
  // so they run only for a complete body that Prelude has not answered yet. The 400 below is then
  // left for the incomplete case.
  if (!complete || !go || !TokenOk(req, res) || Refused(res)) {
    std::remove(partPath.c_str());
    if (go && !complete && res.body.empty()) {
      res.status = 400;
      res.set_content(ToJson(Status("1", "上传内容不完整")), "application/json; charset=utf-8");
    }
    return;
  }
  // Compared as text, so "0123" does not match 123 bytes, and a missing docSize reads as empty and
  // is refused.
  if (logged.form["docSize"] != std::to_string(upload.fileBytes())) {
    std::remove(partPath.c_str());
    return Answer("httpFileUpload", res, ToJson(Status("1", "文件大小不符")));
  }
  // The file gets its final name before the record enters docs_, so a request that finds the id
  // also finds the file.
  std::filesystem::rename(partPath, FilePath(id));
  auto doc = std::make_shared<Doc>();
  doc->name = logged.fileName;
  doc->title = logged.form["docTitle"];
  doc->dirId = logged.form["dirId"];
  doc->md5 = upload.md5();
  doc->size = upload.fileBytes();
  doc->createTime = begin;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    docs_[id] = doc;
  }
  Json::Value v = Status("0", "上传成功");
  v["id"] = id;
  v["node"] = "127.0.0.1:" + std::to_string(port_);
  v["docMd5"] = doc->md5;
  v["url"] = std::string(kRest) + "/CRL/downloadFile?id=" + id;
  v["thumbUrl"] = std::string(kRest) + "/CRL/getThumbnail?id=" + id;
  v["beginTime"] = begin;
  v["endTime"] = NowMs();
  Answer("httpFileUpload", res, ToJson(v));
}

void StorageServer::OnDownload(const httplib::Request& req, httplib::Response& res) {
  StorageRequest logged;
  bool go = Prelude(req, res, logged);
  Record(logged);
  if (!go || !TokenOk(req, res)) return;
  std::string id = req.get_param_value("id");
  std::string btime = req.get_param_value("btime");
  std::string etime = req.get_param_value("etime");
  // Both times must be present but may be empty. They are checked for their form only; the content
  // provider below sends the file from its start to its end.
  if (!req.has_param("btime") || !req.has_param("etime") || !IsTimeParam(btime) || !IsTimeParam(etime)) {
    res.status = 400;
    res.set_content("<html><body><h1>HTTP Status 400 - bad time range</h1></body></html>", "text/html");
    return;
  }
  std::shared_ptr<Doc> doc;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = docs_.find(id);
    if (it != docs_.end()) doc = it->second;
  }
  if (!doc) {
    res.status = 404;
    res.set_content("<html><body><h1>HTTP Status 404 - file not found</h1></body></html>", "text/html");
    return;
  }
  StorageSwitches now = switches();
  // The provider runs after this handler has returned, so the stream is shared with the lambda to
  // keep it open. A deletion during the transfer removes the name, while the open stream can still
  // be read.
  auto file = std::make_shared<std::ifstream>(FilePath(id), std::ios::binary);
  int peer = req.remote_port;
  res.set_content_provider(
      static_cast<size_t>(doc->size), "application/octet-stream",
      [this, file, now, peer](size_t offset, size_t length, httplib::DataSink& sink) {
        std::vector<char> buffer(std::min(length, kChunk));
        file->seekg(static_cast<std::streamoff>(offset));
        file->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        size_t got = static_cast<size_t>(file->gcount());
        if (now.dropDownloadAfter >= 0 && static_cast<int64_t>(offset + got) > now.dropDownloadAfter) {
          // Sends just the bytes up to the limit before the cut. With a limit of 100000, the chunk
          // at offset 65536 would end at 131072, so keep is 34464; the max covers an offset
          // already beyond the limit.
          size_t keep = static_cast<size_t>(std::max<int64_t>(0, now.dropDownloadAfter - static_cast<int64_t>(offset)));
          if (keep > 0) sink.write(buffer.data(), keep);
          {
            std::lock_guard<std::mutex> guard(descriptorLock_);
            DropConnection(port_, peer);
          }
          return false;
        }
        Pause(now.chunkDelayMs);
        // Nothing read means that the file is shorter than the recorded size; returning false ends
        // the transfer instead of asking for the same offset again.
        return got > 0 && sink.write(buffer.data(), got);
      });
}

void StorageServer::OnThumbnail(const httplib::Request& req, httplib::Response& res) {
  StorageRequest logged;
  bool go = Prelude(req, res, logged);
  Record(logged);
  if (!go || !TokenOk(req, res)) return;
  std::string id = req.get_param_value("id");
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (docs_.count(id) == 0) {
      res.status = 404;
      res.set_content("<html><body><h1>HTTP Status 404 - no thumbnail</h1></body></html>", "text/html");
      return;
    }
  }
  // Only the eight-byte PNG signature is real; the rest is text naming the id, so a caller can
  // tell which file was asked for, but no image decoder can use it.
  res.set_content(std::string("\x89PNG\r\n\x1a\n", 8) + "thumbnail of " + id, "image/png");
}

void StorageServer::OnFileInfo(const httplib::Request& req, httplib::Response& res) {
  StorageRequest logged;
  bool go = Prelude(req, res, logged);
  Record(logged);
  if (!go || !TokenOk(req, res) || Refused(res)) return;
  std::string id = req.get_param_value("id");
  std::shared_ptr<Doc> doc;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = docs_.find(id);
    if (it != docs_.end()) doc = it->second;
  }
  if (!doc) return Answer("getFileInfo", res, ToJson(Status("1", "文件不存在")));
  Json::Value d;
  d["id"] = id;
  // Drops the "doc" prefix, so "doc000001" gives "000001". The lookup above guarantees an id from
  // NewId, which is long enough for substr.
  d["docId"] = id.substr(3);
  d["docRevision"] = "1";
  d["dirId"] = doc->dirId;
  d["docName"] = doc->name;
  d["docTitle"] = doc->title;
  d["docKeywords"] = "";
  d["docSummary"] = "";
  d["docAuthor"] = options_.user;
  d["docType"] = "file";
  size_t dot = doc->name.rfind('.');
  // Takes what follows the last dot: "a.tar.gz" gives "gz", and a name without a dot gives an
  // empty text.
  d["docExtension"] = dot == std::string::npos ? "" : doc->name.substr(dot + 1);
  d["docSize"] = static_cast<Json::Int64>(doc->size);
  d["docUploader"] = options_.user;
  d["docMd5"] = doc->md5;
  d["docStatus"] = 1;
  d["docRemark"] = "";
  d["createTime"] = doc->createTime;
  d["modifyTime"] = doc->createTime;
  d["dirName"] = "默认目录";
  d["uploaderName"] = "管理员";
  d["hasMateData"] = "0";
  Json::Value v = Status("0", "查询成功");
  v["doc"] = d;
  Answer("getFileInfo", res, ToJson(v));
}

void StorageServer::OnRtspPath(const httplib::Request& req, httplib::Response& res) {
  StorageRequest logged;
  bool go = Prelude(req, res, logged);
  Record(logged);
  if (!go || !TokenOk(req, res) || Refused(res)) return;
  std::string id = req.get_param_value("id");
  bool known;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    known = docs_.count(id) != 0;
  }
  if (!known) return Answer("getRtspPath", res, ToJson(Status("1", "文件不存在")));
  Json::Value v = Status("0", "查询成功");
  // Only the text is built here; no stream is opened or checked.
  v["rtspPath"] = "rtsp://127.0.0.1:554/fennow/" + id;
  Answer("getRtspPath", res, ToJson(v));
}

void StorageServer::OnSpace(const httplib::Request& req, httplib::Response& res) {
  StorageRequest logged;
  bool go = Prelude(req, res, logged);
  Record(logged);
  if (!go || !TokenOk(req, res) || Refused(res)) return;
  struct statvfs fs {};
  if (statvfs(options_.root.c_str(), &fs) != 0) return Answer("getSpaceInfo", res, ToJson(Status("1", "无法读取空间")));
  Json::Value v = Status("0", "查询成功");
  // f_bavail counts the blocks open to unprivileged users, in units of f_frsize. The cast makes
  // the product 64 bits wide, and it is sent as a string: 1000 blocks of 4096 bytes give
  // "4096000".
  v["freeSpace"] = std::to_string(static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize);
  v["totalSpace"] = std::to_string(static_cast<unsigned long long>(fs.f_blocks) * fs.f_frsize);
  Answer("getSpaceInfo", res, ToJson(v));
}

void StorageServer::OnDelete(const httplib::Request& req, httplib::Response& res) {
  StorageRequest logged;
  bool go = Prelude(req, res, logged);
  Record(logged);
  if (!go || !TokenOk(req, res) || Refused(res)) return;
  std::string id = req.get_param_value("id");
  bool erased;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Erasing under the lock decides between two deletions of the same id: one gets true and
    // removes the file, the other reports it as unknown. An id that was not in docs_ never reaches
    // the file system.
    erased = docs_.erase(id) != 0;
  }
  if (!erased) return Answer("deleteFiles", res, ToJson(Status("1", "文件不存在")));
  std::remove(FilePath(id).c_str());
  Answer("deleteFiles", res, ToJson(Status("0", "删除成功")));
}

void StorageServer::OnExtract(const httplib::Request& req, httplib::Response& res) {
  StorageRequest logged;
  bool go = Prelude(req, res, logged);
  Record(logged);
  if (!go || !TokenOk(req, res) || Refused(res)) return;
  std::string source = Base64Decode(req.get_param_value("rtspPath"));
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Stored before the check, so LastExtractionSource also shows a refused source; text that
    // could not be decoded shows as empty and is refused below.
    lastExtraction_ = source;
  }
  if (!IsExtractionSource(source) || !req.has_param("fileSize")) {
    return Answer("extractFileByRTSP", res, ToJson(Status("1", "RTSP地址无效")));
  }
  std::string id = NewId();
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // The job lives only in extractions_, where OnStopExtract removes it. docs_ gets no entry, so
    // OnDownload does not find this id.
    extractions_[id] = source;
  }
  Json::Value v = Status("0", "提取已开始");
  v["type"] = "1";
  v["url"] = std::string(kRest) + "/CRL/downloadFile?id=" + id;
  v["thumbUrl"] = std::string(kRest) + "/CRL/getThumbnail?id=" + id;
  Answer("extractFileByRTSP", res, ToJson(v));
}

void StorageServer::OnStopExtract(const httplib::Request& req, httplib::Response& res) {
  StorageRequest logged;
  bool go = Prelude(req, res, logged);
  Record(logged);
  if (!go || !TokenOk(req, res) || Refused(res)) return;
  bool erased;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    erased = extractions_.erase(req.get_param_value("id")) != 0;
  }
  Answer("stopExtractFile", res, ToJson(erased ? Status("0", "已停止") : Status("1", "没有该提取任务")));
}

void StorageServer::OnCopy(const httplib::Request& req, httplib::Response& res) {
  StorageRequest logged;
  bool go = Prelude(req, res, logged);
  Record(logged);
  if (!go || !TokenOk(req, res) || Refused(res)) return;
  std::stringstream ids(req.get_param_value("ids"));
  std::string id;
  std::string result;
  // With nextId_ at 3, "doc000001,doc000002" yields "doc000003,doc000004", in the order asked for.
  // An empty item between commas is looked up like any id and fails; an empty list skips the loop
  // and is answered below.
  while (std::getline(ids, id, ',')) {
    std::shared_ptr<Doc> doc;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      auto it = docs_.find(id);
      if (it != docs_.end()) doc = it->second;
    }
    if (!doc) return Answer("copyFile", res, ToJson(Status("1", "文件不存在: " + id)));
    std::string copy = NewId();
    // Copied before the new id is entered in docs_, so the id is never visible without its file.
    // The lock is not held during the copy, and copy_file throws if it fails.
    std::filesystem::copy_file(FilePath(id), FilePath(copy));
    {
      std::lock_guard<std::mutex> guard(mutex_);
      docs_[copy] = std::make_shared<Doc>(*doc);
    }
    result += (result.empty() ? "" : ",") + copy;
  }
  if (result.empty()) return Answer("copyFile", res, ToJson(Status("1", "没有文件")));
  Json::Value v = Status("0", "复制成功");
  v["result"] = result;
  Answer("copyFile", res, ToJson(v));
}
