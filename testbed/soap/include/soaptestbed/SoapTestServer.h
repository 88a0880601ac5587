// A gSOAP server on 127.0.0.1 for tests: serves the operations generated
// from a library's message definitions on a thread, answers from data the
// test gives, records each request as it arrived (HTTP head and body) and
// each answer as it was sent.
#pragma once

#include <stdsoap2.h>

#include <atomic>
#include <ctime>
#include <deque>
#include <map>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace soaptestbed {

// A record as the test gives it: element name to text. Elements not in the
// map are left out of the answer.
using Fields = std::map<std::string, std::string>;

class SoapTestServer {
 public:
  using ServeFn = int (*)(struct soap*);
  SoapTestServer(ServeFn serve, const Namespace* namespaces);
  virtual ~SoapTestServer();
  SoapTestServer(const SoapTestServer&) = delete;
  SoapTestServer& operator=(const SoapTestServer&) = delete;

  // Before Start: serve https with this PEM file (certificate and key).
  void UseTls(const std::string& pemFile);
  // Answer in a SOAP 1.2 envelope whatever the request's version.
  void AnswerSoap12(bool on);
  // Answer every operation with a SOAP Client/Sender fault of this text;
  // an empty text answers normally again.
  void SetFault(const std::string& text);

  // Binds `port` of 127.0.0.1 (0: a free one) and starts serving; false on failure.
  bool Start(int port = 0);
  void Stop();
  int Port() const { return port_; }
  // "http(s)://127.0.0.1:<port>" + path.
  std::string Url(const std::string& path) const;

  std::vector<std::string> Requests() const;
  std::vector<std::string> Answers() const;
  size_t RequestCount() const;
  // The request body of the last request ("" when there is none).
  std::string LastBody() const;

  // For the operation handlers: records the request and returns the server
  // of the context, or answers with the fault set by SetFault (then
  // `*fault` is the value the handler returns).
  static SoapTestServer* Begin(struct soap* soap, int* fault);

  // Answer members for the handlers, kept alive until the server stops.
  std::string* Text(const Fields& fields, const char* name);
  std::string* Keep(const std::string& text);
  time_t* Time(const Fields& fields, const char* name);
  static int Int(const Fields& fields, const char* name);

 protected:
  mutable std::mutex mutex_;

 private:
  static size_t RecordRecv(struct soap* soap, char* buf, size_t len);
  static int RecordSend(struct soap* soap, const char* buf, size_t len);
  void Loop();
  void ServeOne();

  ServeFn serve_;
  const Namespace* namespaces_;
  struct soap* soap_ = nullptr;
  size_t (*origRecv_)(struct soap*, char*, size_t) = nullptr;
  int (*origSend_)(struct soap*, const char*, size_t) = nullptr;
  std::string pemFile_;
  bool soap12_ = false;
  std::string fault_;
  std::string incoming_;
  bool answering_ = false;
  std::deque<std::string> texts_;
  std::deque<time_t> times_;
  std::vector<std::string> requests_;
  std::vector<std::string> answers_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  int port_ = 0;
};

}  // namespace soaptestbed
