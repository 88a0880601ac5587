// HTTP client of the wall server. Each request carries its own parameters,
// so threads sharing one client never see each other's pending values.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ploxen {

// Name and value; values are byte strings and may hold zero bytes.
using Params = std::vector<std::pair<std::string, std::string>>;

class PloxenClient {
 public:
  PloxenClient();

  // The content type every request announces.
  void SetContentType(std::string contentType);
  // Whole seconds; 0 leaves the transfer without a limit.
  void SetTimeout(unsigned seconds);
  // Https with peer and host verification; caFile empty uses the system's
  // certificate store.
  void SetHttps(bool on, std::string caFile = {});
  bool Https() const { return https_; }

  // Sends method to http(s)://host:port/path with the parameters in the
  // query. Returns the HTTP status, or 0 when no answer arrived (refused
  // connection, time-out, failed verification); body receives the answer.
  int Send(const std::string& host, unsigned port, const std::string& path,
           const std::string& method, const Params& params, std::string& body) const;

 private:
  std::string contentType_;
  unsigned timeout_ = 30;
  bool https_ = false;
  std::string caFile_;
};

}  // namespace ploxen
