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
  for (const ServiceNamespace& s : services) table_.push_back({s.prefix, uris_[i++].c_str(), nullptr, nullptr});
  table_.push_back({nullptr, nullptr, nullptr, nullptr});
}

}  // namespace soapframe
