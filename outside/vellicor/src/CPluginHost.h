// One back-end plug-in library in the worker: loaded by name, started once
// with InitPlugin before its first object and stopped with FreePlugin after
// its last, when the worker ends.
#pragma once

#include <mutex>
#include <string>

#include "plugin/ClientPlugIn.h"

class CPluginHost {
 public:
  // The library name, and whether its InitPlugin reports success with 0
  // (the video-management plug-in) or with a value other than 0 (the
  // cascade plug-in).
  CPluginHost(std::string library, bool zeroIsSuccess);
  ~CPluginHost();
  CPluginHost(const CPluginHost&) = delete;
  CPluginHost& operator=(const CPluginHost&) = delete;

  // Loads and starts the library on first use: false when it is not there
  // or did not start (then it is not tried again).
  bool Ready();
  // A new object, or nullptr.
  CClient_Interface* Create();
  void Destroy(CClient_Interface* object);
  const std::string& Name() const { return m_library; }

 private:
  std::string m_library;
  bool m_zeroIsSuccess;
  std::mutex m_lock;
  bool m_tried = false;
  bool m_ready = false;
  HMODULE m_module = 0;
  FreeClientPlugInInstanceFn m_free = nullptr;
  FreePluginFn m_freePlugin = nullptr;
  GetClientPlugInInstanceFn m_get = nullptr;
};
