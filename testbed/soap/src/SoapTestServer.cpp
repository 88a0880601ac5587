/*
 * Runs a gSOAP service on a loopback port in its own thread and records the raw traffic for the
 * test. Start prepares the context, wraps its receive and send hooks and launches the loop, which
 * serves one connection at a time. Received bytes gather in incoming_ until an operation calls
 * Begin, which files them as a request and opens an entry for the answer. The settings and
 * recordings shared with the test are guarded by mutex_.
 */
#include "soaptestbed/SoapTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <csignal>
#include <mutex>

namespace soaptestbed {

namespace {

void InitOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    // A client that drops a TLS connection must not kill the test program.
    std::signal(SIGPIPE, SIG_IGN);
    soap_ssl_init();
  });
}

}  // namespace

SoapTestServer::SoapTestServer(ServeFn serve, const Namespace* namespaces)
    : serve_(serve), namespaces_(namespaces) {}

SoapTestServer::~SoapTestServer() { Stop(); }

void SoapTestServer::UseTls(const std::string& pemFile) { pemFile_ = pemFile; }

void SoapTestServer::AnswerSoap12(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  soap12_ = on;
}

void SoapTestServer::SetFault(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  fault_ = text;
}

bool SoapTestServer::Start(int port) {
  InitOnce();
  soap_ = soap_new2(SOAP_C_UTFSTRING, SOAP_C_UTFSTRING);
  if (soap_ == nullptr) return false;
  soap_set_namespaces(soap_, namespaces_);
  // The static hooks and Begin get only the soap context, so this pointer is their way back to the
  // server.
  soap_->user = this;
  soap_->bind_flags = SO_REUSEADDR;
  soap_->accept_timeout = -100000;  // 100 ms, so that Stop is seen quickly
  soap_->recv_timeout = 10;
  soap_->send_timeout = 10;
  soap_->socket_flags = MSG_NOSIGNAL;
  if (!pemFile_.empty() &&
      soap_ssl_server_context(soap_, SOAP_SSL_DEFAULT, pemFile_.c_str(), nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr) != SOAP_OK) {
    return false;
  }
  // Port 0 lets the system choose a free port, which getsockname then reports for Url.
  if (!soap_valid_socket(soap_bind(soap_, "127.0.0.1", port, 16))) return false;
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  if (getsockname(soap_->master, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return false;
  port_ = ntohs(addr.sin_port);
  origRecv_ = soap_->frecv;
  origSend_ = soap_->fsend;
  // The hooks are replaced before the thread starts, so no traffic passes unrecorded and the
  // context is not changed under a running loop.
  soap_->frecv = &SoapTestServer::RecordRecv;
  soap_->fsend = &SoapTestServer::RecordSend;
  thread_ = std::thread([this] { Loop(); });
  return true;
}

void SoapTestServer::Stop() {
  stop_ = true;
  // The loop uses soap_ until it ends, so the join must come before the context is freed. A second
  // Stop finds no thread and a null context, and does nothing.
  if (thread_.joinable()) thread_.join();
  if (soap_ != nullptr) {
    soap_destroy(soap_);
    soap_end(soap_);
    soap_free(soap_);
    soap_ = nullptr;
  }
}

std::string SoapTestServer::Url(const std::string& path) const {
  return std::string(pemFile_.empty() ? "http" : "https") + "://127.0.0.1:" + std::to_string(port_) + path;
}

void SoapTestServer::Loop() {
  while (!stop_) {
    if (!soap_valid_socket(soap_accept(soap_))) continue;
    ServeOne();
  }
}

void SoapTestServer::ServeOne() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    incoming_.clear();
    answering_ = false;
  }
  // A failed TLS handshake skips serving, but the cleanup below still runs so that the context is
  // ready for the next client.
  if (pemFile_.empty() || soap_ssl_accept(soap_) == SOAP_OK) serve_(soap_);
  soap_destroy(soap_);
  soap_end(soap_);
  soap_closesock(soap_);
}

size_t SoapTestServer::RecordRecv(struct soap* soap, char* buf, size_t len) {
  auto* self = static_cast<SoapTestServer*>(soap->user);
  // The read may block, so it is done before taking the lock; otherwise the test could not read
  // its recordings meanwhile.
  const size_t n = self->origRecv_(soap, buf, len);
  std::lock_guard<std::mutex> lock(self->mutex_);
  self->incoming_.append(buf, n);
  return n;
}

int SoapTestServer::RecordSend(struct soap* soap, const char* buf, size_t len) {
  auto* self = static_cast<SoapTestServer*>(soap->user);
  {
    std::lock_guard<std::mutex> lock(self->mutex_);
    // Bytes sent before Begin has opened an entry are passed on without being recorded.
    if (self->answering_) self->answers_.back().append(buf, len);
  }
  return self->origSend_(soap, buf, len);
}

// Operations call this once, first: by then the request has been parsed, so incoming_ holds its
// text. Requests and answers gain one entry each, so equal indexes belong together.
SoapTestServer* SoapTestServer::Begin(struct soap* soap, int* fault) {
  auto* self = static_cast<SoapTestServer*>(soap->user);
  std::lock_guard<std::mutex> lock(self->mutex_);
  self->requests_.push_back(self->incoming_);
  self->incoming_.clear();
  self->answers_.emplace_back();
  self->answering_ = true;
  // Version 2 means SOAP 1.2. It is set before the fault is made, because the fault code depends
  // on the version.
  if (self->soap12_) soap_set_version(soap, 2);
  *fault = self->fault_.empty() ? SOAP_OK : soap_sender_fault(soap, self->fault_.c_str(), nullptr);
  return self;
}

// A missing field gives null, while a field with empty text gives a pointer to an empty string.
std::string* SoapTestServer::Text(const Fields& fields, const char* name) {
  const auto it = fields.find(name);
  return it == fields.end() ? nullptr : Keep(it->second);
}

std::string* SoapTestServer::Keep(const std::string& text) {
  texts_.push_back(text);
  return &texts_.back();
}

// The text must start with a number, since std::stoll throws otherwise; a missing field gives
// null.
time_t* SoapTestServer::Time(const Fields& fields, const char* name) {
  const auto it = fields.find(name);
  if (it == fields.end()) return nullptr;
  times_.push_back(static_cast<time_t>(std::stoll(it->second)));
  return &times_.back();
}

// Here a missing field cannot be told from one that holds 0.
int SoapTestServer::Int(const Fields& fields, const char* name) {
  const auto it = fields.find(name);
  return it == fields.end() ? 0 : std::stoi(it->second);
}

std::vector<std::string> SoapTestServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<std::string> SoapTestServer::Answers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return answers_;
}

size_t SoapTestServer::RequestCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_.size();
}

// Returns what follows the blank line after the head, or an empty string when there is no request
// or no blank line.
std::string SoapTestServer::LastBody() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (requests_.empty()) return std::string();
  const std::string& r = requests_.back();
  const size_t at = r.find("\r\n\r\n");
  return at == std::string::npos ? std::string() : r.substr(at + 4);
}

}  // namespace soaptestbed
