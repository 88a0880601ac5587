// The call context of one request to a recording service of the manual-record,
// backup and deletion families (device, NVR, eNVR, pool storage, PC-NVR
// storage, backup and deletion): a generated
// SOAP 1.2 proxy with that service's namespace table, and the endpoint and
// https flag of the call.
#pragma once

#include <stdsoap2.h>
#include <sys/socket.h>

#include <string>

#include "storesvc/IOperBase.h"
#include "storesvc/SearchSoapContext.h"

namespace storesvc {

// The fault string of a failed call's answer, or empty when it carried none.
std::string faultStringOf(const struct soap* soap);

template <class Proxy>
class RecordServiceContext {
 public:
  explicit RecordServiceContext(const struct Namespace* namespaces) : proxy(SOAP_C_UTFSTRING, SOAP_C_UTFSTRING) {
    soap_set_namespaces(proxy.soap, namespaces);
    applyCallBounds(proxy.soap);
    proxy.soap->socket_flags = MSG_NOSIGNAL;
  }
  ~RecordServiceContext() { proxy.destroy(); }
  RecordServiceContext(const RecordServiceContext&) = delete;
  RecordServiceContext& operator=(const RecordServiceContext&) = delete;

  void applySettings(const IOperBase& settings) {
    applyHandleSettings(proxy.soap, settings);
    https = settings.https;
  }
  std::string lastFaultText() const { return faultStringOf(proxy.soap); }

  Proxy proxy;
  std::string endpointText;
  bool https = false;
};

// The namespace tables of the services, and their union for a server that
// answers all of them.
const struct Namespace* nvrRecordNamespaces();
const struct Namespace* deviceRecordNamespaces();
const struct Namespace* envrRecordNamespaces();
const struct Namespace* oskelmRecordNamespaces();
const struct Namespace* storageRecordNamespaces();
const struct Namespace* backupRecordNamespaces();
const struct Namespace* delrecordNamespaces();
const struct Namespace* manualServicesNamespaces();

}  // namespace storesvc
