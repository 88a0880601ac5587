/*
 * Turns environment variables into the endpoints and namespace tables that SOAP calls use. Lookups
 * here go through Setting, so an empty variable counts as unset for host and namespace URIs alike.
 * Endpoint reads the environment whenever it builds a default URL, while a NamespaceTable fixes
 * its URIs at construction and must outlive the sessions that point into it.
 */
#include "soapframe/SoapSettings.h"

#include <cstdlib>

namespace soapframe {

std::string Setting(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return fallback != nullptr ? fallback : "";
  return value;
}

std::string Endpoint(const char* url, const char* path) {
  if (url != nullptr) return url;
  return "http://" + Setting(kHostSetting, kDefaultHost) + path;
}

bool IsHttps(const std::string& url) { return url.compare(0, 8, "https://") == 0; }

bool IsHostText(const std::string& host) {
  if (host.empty() || host.size() > 255) return false;
  const bool bracketed = host.front() == '[' && host.back() == ']' && host.size() > 2;
  const size_t first = bracketed ? 1 : 0;
  // For [::1] the loop covers indexes 1 to 3, so the brackets are skipped and a colon passes only
  // between them.
  const size_t last = bracketed ? host.size() - 1 : host.size();
  for (size_t i = first; i < last; ++i) {
    const unsigned char c = static_cast<unsigned char>(host[i]);
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == '_' || (bracketed && c == ':');
    if (!ok) return false;
  }
  return true;
}

NamespaceTable::NamespaceTable(std::initializer_list<ServiceNamespace> services) {
  uris_.reserve(services.size());
  for (const ServiceNamespace& s : services) uris_.push_back(Setting(s.setting, s.defaultUri));
  table_ = {
      {"SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/", "http://www.w3.org/*/soap-envelope", nullptr},
      {"SOAP-ENC", "http://schemas.xmlsoap.org/soap/encoding/", "http://www.w3.org/*/soap-encoding", nullptr},
      {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance", nullptr},
      {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr},
  };
  size_t i = 0;
  // The table keeps raw pointers into uris_, so they are taken only once that vector is complete;
  // growth could move short strings.
  for (const ServiceNamespace& s : services) table_.push_back({s.prefix, uris_[i++].c_str(), nullptr, nullptr});
  // gSOAP finds the end of the table by this null entry.
  table_.push_back({nullptr, nullptr, nullptr, nullptr});
}

}  // namespace soapframe
