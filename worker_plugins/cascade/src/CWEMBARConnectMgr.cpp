/*
 * Keeps what the queries and streams of this process share: one gateway login per address and
 * port, a pool of local UDP port pairs, and settings read from XML files. Callers reach it through
 * GetInstance, which also initialises the gateway library, and DestroyInstance undoes both.
 * DisConnectToWembar has to run before DestroyInstance, as it needs both the object and the
 * library. Logins, ports and the transport method each have their own lock, so a slow login does
 * not hold up port handling.
 */
#include "CWEMBARConnectMgr.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "HollimereLog.h"
#include "stovrin/stovrin.h"
#include "tinyxml.h"

namespace {

CWEMBARConnectMgr* g_manager = nullptr;

constexpr auto kLoginPause = std::chrono::milliseconds(500);
constexpr int kPortTries = 500;

// Serves as the login callback, and its address also tells PluginFolder which loaded module this
// code belongs to.
int IgnoreLoginMessage(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }

// The folder of the running executable. If the link cannot be read, the result is an empty string
// rather than an exception.
std::string WorkerFolder() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).parent_path().string();
}

std::string PluginFolder() {
  Dl_info info{};
  // dladdr names the file that contains the given function. For a shared library that is the
  // plugin itself, whose folder may differ from the worker's.
  if (dladdr(reinterpret_cast<void*>(&IgnoreLoginMessage), &info) == 0 || info.dli_fname == nullptr) {
    return WorkerFolder();
  }
  return std::filesystem::path(info.dli_fname).parent_path().string();
}

// Size must be at least 1. The zeroed field always ends in a zero byte: with a size of 8, a text
// of ten characters is cut to seven.
void CopyText(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

CWEMBARConnectMgr::CWEMBARConnectMgr() : m_settings(HollimereSettings::Read()) {
  // An entry stands for two ports, itself and the next one, hence the step of 2.
  for (int port = kFirstPort; port <= kLastPort; port += 2) m_pool.push_back(port);
  const std::string folder = WorkerFolder();
  TiXmlDocument config;
  const std::string configPath = folder + "/VellicorConfig.xml";
  HOLLIMERE_LOG(3, "CConfigMgr::InitConfigFile", "ReadProcessCofig From %s", configPath.c_str());
  if (!config.LoadFile(configPath.c_str())) {
    HOLLIMERE_LOG(5, "CConfigMgr::InitConfigFile", "Load ConfiFile Fail");
  } else if (config.FirstChildElement("VellicorConfig") == nullptr) {
    HOLLIMERE_LOG(5, "CConfigMgr::InitConfigFile", "ConfiFile <VellicorConfig> not Find");
  } else {
    // Read only if the main configuration loads and has its root element. Otherwise the list stays
    // empty and OnlyGetStream answers 1 for every tag.
    m_decoders = ReadDecoderList(folder + "/WEMBARDecoderDllConfig.xml");
  }
}

CWEMBARConnectMgr* CWEMBARConnectMgr::GetInstance() {
  if (g_manager == nullptr) {
    g_manager = new CWEMBARConnectMgr();
    CASC_Init();
  }
  return g_manager;
}

void CWEMBARConnectMgr::DestroyInstance() {
  if (g_manager == nullptr) return;
  delete g_manager;
  // Cleared so that a later GetInstance builds a new manager and initialises the library again.
  g_manager = nullptr;
  CASC_Destroy();
}

// Returns the login for a gateway, or a negative number. The lock is held through the login and
// the pause after it, so logins run one at a time and GetLocalAddress may have to wait as long.
int CWEMBARConnectMgr::ConnectToWembar(const std::string& address, int port) {
  std::lock_guard<std::mutex> hold(m_loginLock);
  if (address.empty() || port < 1) return -1;
  // Set before the lookup, so the stored address belongs to the gateway asked for last, even if
  // its login is reused or fails.
  m_localAddress = AddressFacing(address, port);
  const auto key = std::make_pair(address, port);
  if (auto it = m_logins.find(key); it != m_logins.end()) return it->second;
  CASC_LOGIN_INFO info;
  CopyText(info.address, sizeof info.address, address);
  info.port = port;
  CopyText(info.clientId, sizeof info.clientId, m_settings.clientId);
  CopyText(info.fourth, sizeof info.fourth, m_settings.loginCode);
  info.callback = IgnoreLoginMessage;
  const int login = CASC_Login(&info);
  HOLLIMERE_LOG(3, "CWEMBARConnectMgr::ConnectToWembar", "CASC_Login %s:%d return CascHandle %d", address.c_str(),
                port, login);
  // A failed login is not stored; the next call for that gateway tries again.
  if (login >= 0) m_logins[key] = login;
  std::this_thread::sleep_for(kLoginPause);
  return login;
}

void CWEMBARConnectMgr::DisConnectToWembar() {
  std::lock_guard<std::mutex> hold(m_loginLock);
  for (const auto& [gateway, login] : m_logins) {
    HOLLIMERE_LOG(3, "CWEMBARConnectMgr::DisConnectToWembar", "Logout %s:%d login %d", gateway.first.c_str(),
                  gateway.second, login);
    CASC_Logout(login);
  }
  // Emptied so that ConnectToWembar logs in anew instead of handing out numbers already logged
  // out.
  m_logins.clear();
}

// Reads the file on every call, so an edit takes effect without a restart. The last good value is
// passed in and survives a missing or unusable file.
int CWEMBARConnectMgr::GetTransMethod() {
  std::lock_guard<std::mutex> hold(m_transLock);
  m_transMethod = ReadTransMethod(PluginFolder() + "/TransMethordConfig.xml", m_transMethod);
  HOLLIMERE_LOG(3, "CWEMBARConnectMgr::ReadWembarTransMethordMethord", "===>TransMethord[%d,0=UDP,1=TCP]",
                m_transMethod);
  return m_transMethod;
}

int CWEMBARConnectMgr::ReadTransMethod(const std::string& path, int current) {
  TiXmlDocument doc;
  if (!doc.LoadFile(path.c_str())) return current;
  TiXmlElement* root = doc.FirstChildElement("TransMethordConfig");
  TiXmlElement* method = root != nullptr ? root->FirstChildElement("TransMethord") : nullptr;
  const char* text = method != nullptr ? method->GetText() : nullptr;
  if (text == nullptr) return current;
  // The comparison is exact: "TCP" gives 1, while "tcp" leaves the current value.
  if (std::strcmp(text, "UDP") == 0) return 0;
  if (std::strcmp(text, "TCP") == 0) return 1;
  return current;
}

std::string CWEMBARConnectMgr::GetLocalAddress() {
  std::lock_guard<std::mutex> hold(m_loginLock);
  return m_localAddress;
}

// The source address the kernel would send to the gateway from: the host
// name may resolve to a loopback-only address.
std::string CWEMBARConnectMgr::AddressFacing(const std::string& address, int port) {
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<uint16_t>(port));
  // Accepts only a dotted IPv4 address; a host name gives an empty result here.
  if (inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1) return std::string();
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::string();
  sockaddr_in local{};
  socklen_t size = sizeof local;
  char text[INET_ADDRSTRLEN] = "";
  // Connecting a datagram socket sends nothing. It makes the kernel choose a route and with it the
  // source address, which getsockname then reads; if either call fails, text stays empty.
  if (connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) == 0) {
    inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
  }
  ::close(fd);
  return text;
}

// Hands out the first of two neighbouring ports, or -1. Busy entries go to the back, so the pool
// keeps its size while searching: with ten entries, all busy, the 500 tries go round it 50 times.
int CWEMBARConnectMgr::TakeFreePort() {
  std::lock_guard<std::recursive_mutex> hold(m_portLock);
  for (int tries = 0; tries < kPortTries && !m_pool.empty(); ++tries) {
    const int port = m_pool.front();
    m_pool.pop_front();
    if (IsPortFree(port) && IsPortFree(port + 1)) {
      // Remembered so that ReturnPort can tell a port handed out here from another number.
      m_out.insert(port);
      return port;
    }
    m_pool.push_back(port);
  }
  return -1;
}

void CWEMBARConnectMgr::ReturnPort(int port) {
  std::lock_guard<std::recursive_mutex> hold(m_portLock);
  // A port returned twice, or never taken, is ignored. Otherwise it would stand in the pool twice
  // and could go to two users at once.
  if (m_out.erase(port) == 1) m_pool.push_back(port);
}

// Tests by binding a UDP socket on all local addresses and closing it again. A failure to create
// the socket counts as busy; TCP use of the port is not noticed.
bool CWEMBARConnectMgr::IsPortFree(int port) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(static_cast<uint16_t>(port));
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
  ::close(fd);
  return bound;
}

std::map<std::string, std::string> CWEMBARConnectMgr::ReadDecoderList(const std::string& path) {
  std::map<std::string, std::string> list;
  TiXmlDocument doc;
  if (!doc.LoadFile(path.c_str())) return list;
  TiXmlElement* root = doc.FirstChildElement("DecorderInfo");
  for (TiXmlElement* info = root != nullptr ? root->FirstChildElement("Info") : nullptr; info != nullptr;
       info = info->NextSiblingElement("Info")) {
    if (info->FirstChildElement() == nullptr) continue;
    TiXmlElement* tag = info->FirstChildElement("DECOCER_TAG");
    const char* tagText = tag != nullptr && tag->GetText() != nullptr ? tag->GetText() : "";
    TiXmlElement* usage = info->FirstChildElement("DecoderUseageInfo");
    TiXmlElement* only = usage != nullptr ? usage->FirstChildElement("OnlyGetStream") : nullptr;
    // Entries without this element are left out, so OnlyGetStream falls back to its default for
    // them.
    if (only == nullptr) continue;
    // If a tag occurs twice, the later entry replaces the earlier one.
    list[tagText] = only->GetText() != nullptr ? only->GetText() : "";
    HOLLIMERE_LOG(3, "CConfigMgr::InitConfigFile", "===>DecoderTag [%s] GetStreamType [%s]", tagText,
                  list[tagText].c_str());
  }
  return list;
}

int CWEMBARConnectMgr::IsDecoderOnlyGetStream(const std::string& decodeTag) const {
  return OnlyGetStream(m_decoders, decodeTag);
}

// Tags match if either contains the other: with the key "HX1" set to "false", the tag "HX100"
// gives 0. The first match in the map's sorted order decides. An empty tag, no match, or a text
// other than exactly "false" gives 1.
int CWEMBARConnectMgr::OnlyGetStream(const std::map<std::string, std::string>& list, const std::string& decodeTag) {
  if (decodeTag.empty()) return 1;
  for (const auto& [key, text] : list) {
    if (key.find(decodeTag) != std::string::npos || decodeTag.find(key) != std::string::npos) {
      return text == "false" ? 0 : 1;
    }
  }
  return 1;
}
