// Base of every handle of the storage-service library.
//
// Callers hold a handle as an opaque pointer; every family's destroy export
// deletes it through the virtual destructor, so any handle can be ended by
// any family. The class operations copy the five settings into the SOAP
// client they build for each request.
#pragma once

namespace storesvc {

class IOperBase {
 public:
  IOperBase() = default;
  virtual ~IOperBase() = default;
  IOperBase(const IOperBase&) = delete;
  IOperBase& operator=(const IOperBase&) = delete;

  // Stores the four values as given (callers check them first) and logs them
  // at the detail level. Never fails.
  int setExcuteTimeOut(int linkType, int connectTimeOut, int sendTimeOut, int recvTimeOut);

  int linkType = 0;  // 1 = keep-alive link mode of the SOAP client
  int connectTimeOut = 6;  // seconds
  int sendTimeOut = 6;
  int recvTimeOut = 30;
  bool https = false;  // "https://" and TLS when true

 protected:
  // For the families whose defaults differ from the base's.
  IOperBase(int connect, int send, int recv) : connectTimeOut(connect), sendTimeOut(send), recvTimeOut(recv) {}
};

}  // namespace storesvc
