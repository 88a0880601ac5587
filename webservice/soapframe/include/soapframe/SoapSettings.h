// Settings of the web-service client libraries.
//
// Settings are environment variables, read at each call (the namespace
// URIs once per process, when a library first builds its table):
//   KAVREL_PLATFORM_HOST   host[:port] of the default endpoints ("127.0.0.1")
//   KAVREL_SOAP_CAFILE     PEM file of the trusted authorities for https
//   KAVREL_SOAP_CAPATH     folder of trusted authorities (hashed names)
// With neither CA setting the system's trust store is used. Each library
// adds one setting per service namespace (see its *Namespaces.h).
#pragma once

#include <stdsoap2.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace soapframe {

constexpr const char* kHostSetting = "KAVREL_PLATFORM_HOST";
constexpr const char* kCaFileSetting = "KAVREL_SOAP_CAFILE";
constexpr const char* kCaPathSetting = "KAVREL_SOAP_CAPATH";
constexpr const char* kDefaultHost = "127.0.0.1";

// The value of a setting, or `fallback` when it is unset or empty.
std::string Setting(const char* name, const char* fallback);

// The caller's endpoint, or "http://" + platform host + `path` when it is null.
std::string Endpoint(const char* url, const char* path);

// True for an "https://" URL.
bool IsHttps(const std::string& url);

// Whether `host` can stand as the host of a URL and nothing more: letters,
// digits, ".", "-", "_", and ":" inside "[...]" (an IPv6 address); no
// "/", "@", "?", "#", blank or control character that would change where
// the request goes.
bool IsHostText(const std::string& host);
// A TCP port, 1 to 65535.
inline bool IsPort(long port) { return port > 0 && port <= 65535; }

// One service prefix bound to its target namespace, which is a setting.
struct ServiceNamespace {
  const char* prefix;    // "cs1", "cs2"
  const char* setting;   // environment variable that overrides the URI
  const char* defaultUri;
};

// The namespace table of a library: the SOAP 1.1 envelope, encoding and
// schema bindings (SOAP 1.2 answers match their patterns too) followed by
// the library's services.
class NamespaceTable {
 public:
  NamespaceTable(std::initializer_list<ServiceNamespace> services);
  NamespaceTable(const NamespaceTable&) = delete;
  NamespaceTable& operator=(const NamespaceTable&) = delete;
  const Namespace* Get() const { return table_.data(); }

 private:
  std::vector<std::string> uris_;
  std::vector<Namespace> table_;
};

}  // namespace soapframe
