// The test gateway: answers the launch agreement, the integration-platform
// account and the operation-log calls, after checking each request's
// "x-ca-" signature with the application secret it was given. Every
// request is recorded for the test to look at.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace testbed {

struct GatewayRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::string host;    // the Host header
  std::multimap<std::string, std::string> headers;
  std::string body;
  bool signatureOk = false;
};

class GatewayServer {
 public:
  // HTTPS with the given certificate; both empty: plain HTTP.
  // On `port` of 127.0.0.1 (0: a free one); Port() is 0 or less when it could not be had.
  GatewayServer(const std::string& certFile, const std::string& keyFile, int port = 0);
  ~GatewayServer();
  GatewayServer(const GatewayServer&) = delete;
  GatewayServer& operator=(const GatewayServer&) = delete;

  int Port() const { return port_; }
  void SetApp(const std::string& appKey, const std::string& appSecret);
  // Bodies of the two launch answers (JSON as the test wants it).
  void SetAgreementAnswer(const std::string& body);
  void SetUserAndAppAnswer(const std::string& body);
  // How long every answer, a redirect of /hop too, waits before it is sent.
  void SetDelay(int seconds);
  void SetDelayMs(int milliseconds);
  std::vector<GatewayRequest> Requests() const;

  // The canonical text the gateway signs, computed on its own from what
  // arrived (for a test that wants to look at it).
  static std::string StringToSign(const GatewayRequest& r);
  static std::string Sign(const std::string& secret, const std::string& text);

 private:
  void Record(GatewayRequest r);
  void SleepDelay() const;
  bool Check(GatewayRequest& r) const;

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex lock_;
  std::string appKey_, appSecret_;
  std::string agreement_ = R"({"code":"0","msg":"ok","data":true})";
  std::string userAndApp_;
  int delay_ = 0;  // milliseconds
  std::vector<GatewayRequest> requests_;
};

}  // namespace testbed
