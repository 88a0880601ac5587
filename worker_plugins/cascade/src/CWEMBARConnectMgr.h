// The process's connection manager: one login per gateway (address and
// port), the pool of even local UDP ports for streams, the address that
// faces a gateway, the transport method and the decoder list.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "HollimereSettings.h"

class CWEMBARConnectMgr {
 public:
  static constexpr int kFirstPort = 31000;
  static constexpr int kLastPort = 32998;

  static CWEMBARConnectMgr* GetInstance();
  static void DestroyInstance();

  // A login handle (0 or more) or a negative value; one login per gateway.
  int ConnectToWembar(const std::string& address, int port);
  // Logs out of every gateway.
  void DisConnectToWembar();
  // 0 UDP, 1 TCP, from "TransMethordConfig.xml" beside the plug-in.
  int GetTransMethod();
  // The local IPv4 address that faces the gateway of the last login.
  std::string GetLocalAddress();
  // A port of the pool that no socket holds, or -1.
  int TakeFreePort();
  // Takes back a port that TakeFreePort handed out; any other is ignored.
  void ReturnPort(int port);
  // 1 when the worker takes the stream of `decodeTag` itself, 0 when the
  // library decodes it.
  int IsDecoderOnlyGetStream(const std::string& decodeTag) const;

  // The decision of a decoder list for `decodeTag`.
  static int OnlyGetStream(const std::map<std::string, std::string>& list, const std::string& decodeTag);
  static bool IsPortFree(int port);
  static std::string AddressFacing(const std::string& address, int port);
  // The decoder list of a "WEMBARDecoderDllConfig.xml" file.
  static std::map<std::string, std::string> ReadDecoderList(const std::string& path);
  // The transport method a "TransMethordConfig.xml" file gives, or `current`.
  static int ReadTransMethod(const std::string& path, int current);

 private:
  CWEMBARConnectMgr();

  HollimereSettings m_settings;
  std::mutex m_loginLock;
  std::map<std::pair<std::string, int>, int> m_logins;
  std::string m_localAddress;
  std::mutex m_transLock;
  int m_transMethod = 0;
  std::recursive_mutex m_portLock;
  std::deque<int> m_pool;
  std::set<int> m_out;
  std::map<std::string, std::string> m_decoders;
};
