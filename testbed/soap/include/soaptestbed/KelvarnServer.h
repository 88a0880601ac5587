// The platform's application-system service, for kelvarn.
#pragma once

#include <utility>
#include <vector>

#include "soaptestbed/SoapTestServer.h"

namespace soaptestbed {

// One application server of an answer: its elements and, for the
// operation with extended fields, its "extField" entries in order.
struct AppServer {
  Fields fields;
  std::vector<std::pair<std::string, std::string>> ext;
};

class KelvarnServer : public SoapTestServer {
 public:
  KelvarnServer();
  // nullopt leaves "return" out.
  void SetDomainCode(std::optional<std::string> code);
  // The servers of the two domain operations; nullopt makes that operation
  // answer with a SOAP fault (a platform that does not offer it).
  void SetServersWithExtField(std::optional<std::vector<AppServer>> servers);
  void SetServers(std::optional<std::vector<AppServer>> servers);
  // nullopt answers without a server.
  void SetStreamServer(std::optional<AppServer> server);

  std::optional<std::string> DomainCode() const;
  std::optional<std::vector<AppServer>> ServersWithExtField() const;
  std::optional<std::vector<AppServer>> Servers() const;
  std::optional<AppServer> StreamServer() const;

 private:
  std::optional<std::string> domainCode_;
  std::optional<std::vector<AppServer>> withExt_;
  std::optional<std::vector<AppServer>> plain_;
  std::optional<AppServer> stream_;
};

}  // namespace soaptestbed
