// The one state of the access-gateway client in a process: the start count,
// the logins and the streams by handle.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "pargoss/pargoss_client.h"

class PargossLibrary {
 public:
  static PargossLibrary& Instance();

  int Init();
  int Fini();
  int Login(const PARGOSS_LOGIN_INFO& request);
  int Logout(int login);
  int StartStream(int login, const PARGOSS_STREAM_INFO& request);
  int StopStream(int login, int stream);
  // One request on the login's connection: the answer body after the status,
  // or -1 with the last error set.
  int Call(int login, uint32_t kind, const std::string& body, std::string* answer);
  // A new connection to the login's gateway that carried one request with
  // its answer: the socket, or -1 with the last error set.
  int OpenChannel(int login, uint32_t kind, const std::string& body);

  static void SetLastError(int error);
  static int LastError();

 private:
  struct LOGIN {
    int fd = -1;
    std::string address;
    int port = 0;
    std::mutex call;  // one request at a time on the connection
  };
  struct STREAM {
    int login = -1;
    int fd = -1;
    std::atomic<bool> stopping{false};
    std::thread reader;
  };

  std::shared_ptr<LOGIN> FindLogin(int login);
  static void ReadStream(std::shared_ptr<STREAM> stream, PARGOSS_StreamCallBack callback, int user);
  static void EndStream(const std::shared_ptr<STREAM>& stream);

  std::mutex m_lock;
  int m_starts = 0;
  int m_nextHandle = 0;
  std::map<int, std::shared_ptr<LOGIN>> m_logins;
  std::map<int, std::shared_ptr<STREAM>> m_streams;
};
