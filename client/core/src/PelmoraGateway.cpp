/*
 * Asks a Pelmora gateway two things over signed HTTPS: whether a launch is agreed to, and which
 * platform address and account belong to an app key. Both requests check the gateway address
 * first, then build the URL, fetch the answer and read it as JSON. Agreement is asked for on every
 * call and its failures are reported to the user. The platform login is cached for the process
 * under a lock, and an unreadable answer is only logged.
 */
#include "core/PelmoraGateway.h"

#include <json/json.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <tuple>

#include "common/StringConv.h"
#include "common/UrlEncode.h"
#include "core/GatewaySign.h"
#include "core/ReportLaunchError.h"
#include "mirrel/mirrel.h"

namespace {

constexpr int kGatewayTimeoutSeconds = 10;

// One answer per gateway and app key; entries live as long as the process.
struct CacheKey {
  std::string address, port, appKey;
  bool operator<(const CacheKey& o) const {
    return std::tie(address, port, appKey) < std::tie(o.address, o.port, o.appKey);
  }
};
std::mutex g_cacheLock;
// Callers must hold g_cacheLock for as long as they use the map or an iterator into it.
std::map<CacheKey, JEXLO_LOGIN_INFO>& Cache() {
  static std::map<CacheKey, JEXLO_LOGIN_INFO> cache;
  return cache;
}

// Returns false for text that is not JSON; the parser's error text is dropped, so callers log the
// answer or a message of their own.
bool ParseJson(const std::string& text, Json::Value& root) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
}

// A member read as text: a string as it is, a boolean "true"/"false",
// absent or null "". Anything else (number, array, object) fails.
bool MemberText(const Json::Value& obj, const char* name, std::string& out, bool& present) {
  const Json::Value& v = obj[name];
  present = !v.isNull();
  if (v.isNull()) {
    out.clear();
    return true;
  }
  if (v.isString()) {
    out = v.asString();
    return true;
  }
  if (v.isBool()) {
    out = v.asBool() ? "true" : "false";
    return true;
  }
  return false;
}

// Converts from UTF-8 (65001) to the system's ANSI code page (0) for ReportLaunchError.
std::string GatewayMessage(const std::string& utf8Msg) {
  char ansi[255];
  ConvertCodePage(utf8Msg.c_str(), ansi, sizeof ansi, 65001, 0);
  return ansi;
}

bool GatewayAddressOk(const PELMORA_LAUNCH_PARAM& p) {
  if (IsAllowedGateway(p.serverAddress, p.serverPort)) return true;
  mirrel_write(MIRREL_ERROR, "MainUI", "<%d>\t<%s>,gateway address refused: [%s]:[%s]", __LINE__,
               "CCmdLineParseMgr::GatewayAddressOk", p.serverAddress.c_str(), p.serverPort.c_str());
  return false;
}

// Call only after GatewayAddressOk: the host and port go into the URL unescaped, and that check
// has ruled out characters such as "/", "?" and "@" that would change its meaning.
std::string GatewayBase(const PELMORA_LAUNCH_PARAM& p) {
  return "https://" + p.serverAddress + ":" + p.serverPort;
}

}  // namespace

// Checks characters and length only, not whether the name is well formed or resolves. Colons and
// square brackets are let through so that IPv6 addresses fit.
bool IsValidGatewayHost(const std::string& host) {
  if (host.empty() || host.size() > 255) return false;
  for (unsigned char c : host) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
              c == '_' || c == ':' || c == '[' || c == ']';
    if (!ok) return false;
  }
  return true;
}

// The limit of five digits keeps atoi within range before the numeric test: "99999" converts and
// is then refused, "00080" passes as 80, and "0" fails.
bool IsValidGatewayPort(const std::string& port) {
  if (port.empty() || port.size() > 5) return false;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
  }
  int n = std::atoi(port.c_str());
  return n > 0 && n <= 65535;
}

// Without KAVREL_GATEWAYS any well-formed address is accepted. Once it is set, the address must be
// listed, so an empty value refuses every gateway.
bool IsAllowedGateway(const std::string& host, const std::string& port) {
  if (!IsValidGatewayHost(host) || !IsValidGatewayPort(port)) return false;
  const char* setting = std::getenv("KAVREL_GATEWAYS");
  if (setting == nullptr) return true;
  std::stringstream list(setting);
  for (std::string item; std::getline(list, item, ',');) {
    // Blanks around an item are trimmed. With "gw1, gw2:8443", host gw1 passes on any port, while
    // gw2 passes on 8443 only. The comparison is exact, including upper and lower case.
    item.erase(0, item.find_first_not_of(" \t"));
    item.erase(item.find_last_not_of(" \t") + 1);
    if (item == host || item == host + ":" + port) return true;
  }
  return false;
}

// Returns 1 only when the answer has a readable msg, code and data and data is true, as a boolean
// or as the string "true". Everything else gives 0. The code member must be present, but its value
// decides nothing.
int GetAgreementByPelmora(const std::string& time, const std::string& timeSecret,
                          const PELMORA_LAUNCH_PARAM& param) {
  if (!GatewayAddressOk(param)) return 0;
  const std::string url = GatewayBase(param) + "/pelmora/validation/kavrel/agreement?appKey=" +
                          UrlEncode(param.appKey) + "&time=" + UrlEncode(time) + "&timeSecret=" +
                          UrlEncode(timeSecret);
  const std::string answer = SignedHttpGet(url, {{"Accept", "application/json"}}, param.appKey, param.appSecret,
                                           kGatewayTimeoutSeconds, {});
  Json::Value root;
  // Without a msg member there is no gateway text to show, so the raw answer is reported instead.
  if (!ParseJson(answer, root) || !root.isObject() || !root.isMember("msg")) {
    mirrel_write(MIRREL_ERROR, "MainUI", "<%d>\t<%s>,===> Parse Json error![%s]", __LINE__,
                 "CCmdLineParseMgr::GetAgreementByPelmora", answer.c_str());
    ReportLaunchError(answer);
    return 0;
  }
  std::string code, msg, data;
  bool hasCode = false, hasMsg = false, hasData = false;
  // The gateway's message is shown whatever type the other members have.
  const bool msgReadable = MemberText(root, "msg", msg, hasMsg);
  const bool readable =
      MemberText(root, "code", code, hasCode) && msgReadable && MemberText(root, "data", data, hasData);
  // A null code or data counts as absent and ends here, as does a number in any of the three
  // members.
  if (!readable || !hasCode || !hasData) {
    mirrel_write(MIRREL_ERROR, "MainUI", "<%d>\t<%s>,===> Parse Json error![%s]", __LINE__,
                 "CCmdLineParseMgr::GetAgreementByPelmora", answer.c_str());
    ReportLaunchError(GatewayMessage(msgReadable ? msg : std::string()));
    return 0;
  }
  if (data == "true") return 1;
  mirrel_write(MIRREL_ERROR, "MainUI", "<%d>\t<%s>,===>Json error![%s], data is false", __LINE__,
               "CCmdLineParseMgr::GetAgreementByPelmora", answer.c_str());
  ReportLaunchError(GatewayMessage(msg));
  return 0;
}

// Returns 1 with info filled, or 0 with info unchanged. Failures are not cached, so the next call
// asks the gateway again, while a stored answer is reused until the process ends.
int GetJexloInfoByPelmora(const PELMORA_LAUNCH_PARAM& param, JEXLO_LOGIN_INFO& info) {
  const CacheKey key{param.serverAddress, param.serverPort, param.appKey};
  {
    // The lock covers the lookup only. Holding it across the request could block other callers for
    // as long as the gateway takes to answer.
    std::lock_guard<std::mutex> guard(g_cacheLock);
    auto it = Cache().find(key);
    if (it != Cache().end()) {
      info = it->second;
      return 1;
    }
  }
  if (!GatewayAddressOk(param)) return 0;
  const std::string url = GatewayBase(param) + "/pelmora/api/common/v1/userAuthRestService/findUserAndAppByUserName";
  const std::string answer = SignedHttpGet(url, {{"Accept", "application/json"}}, param.appKey, param.appSecret,
                                           kGatewayTimeoutSeconds, {});
  Json::Value root;
  JEXLO_LOGIN_INFO found;
  std::string port;
  bool ok = ParseJson(answer, root) && root.isObject() && root["userAndAppService"].isObject();
  if (ok) {
    const Json::Value& svc = root["userAndAppService"];
    auto text = [&svc](const char* name, std::string& out) {
      const Json::Value& v = svc[name];
      // A port sent as the number 443 is taken as "443", the same as the string. A missing or null
      // member fails the whole answer.
      if (!(v.isString() || v.isNumeric() || v.isBool())) return false;
      out = v.asString();
      return true;
    };
    ok = text("ip", found.address) && text("port", port) && text("userName", found.userName) &&
         text("password", found.password);
  }
  if (!ok) {
    // The answer carries the account's password: it stays out of the log.
    mirrel_write(MIRREL_ERROR, "MainUI", "<%d>\t<%s>,the integration platform answer could not be read", __LINE__,
                 "CCmdLineParseMgr::GetJexloInfoByPelmora");
    return 0;
  }
  found.port = std::atoi(port.c_str());
  {
    std::lock_guard<std::mutex> guard(g_cacheLock);
    // Two threads can miss the cache together and both ask; emplace keeps the entry that came
    // first, and each caller still returns the answer it fetched.
    Cache().emplace(key, found);
  }
  info = found;
  return 1;
}
