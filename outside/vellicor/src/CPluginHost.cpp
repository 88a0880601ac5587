/*
 * Loads a plug-in library on demand, binds four of its exports by ordinal and creates and frees
 * objects through them. Create goes through Ready, so loading and InitPlugin come before the first
 * object, and the lock makes callers on several threads share the first attempt's result.
 */
#include "CPluginHost.h"

#include "mirrel/mirrel.h"
#include "winapi/module.h"

#define HOST_LOG(level, fmt, ...) \
  mirrel_write(level, "Vellicor", "<%d>\t<%s>," fmt, __LINE__, "CPluginHost" __VA_OPT__(, ) __VA_ARGS__)

CPluginHost::CPluginHost(std::string library, bool zeroIsSuccess)
    : m_library(std::move(library)), m_zeroIsSuccess(zeroIsSuccess) {}

CPluginHost::~CPluginHost() {
  // A library that loaded but did not start gets no FreePlugin call, just the unload below, which
  // has to come last because m_freePlugin points into the module.
  if (m_ready) {
    const int result = m_freePlugin();
    HOST_LOG(3, "FreePlugin %s %d", m_library.c_str(), result);
  }
  if (m_module != 0) FreeLibrary(m_module);
}

bool CPluginHost::Ready() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_tried) return m_ready;
  m_tried = true;
  m_module = LoadLibraryA(m_library.c_str());
  if (m_module == 0) {
    HOST_LOG(5, "Plug-in %s not found", m_library.c_str());
    return false;
  }
  auto bind = [this](int ordinal) { return GetProcAddress(m_module, MAKEINTRESOURCEA(static_cast<WORD>(ordinal))); };
  m_free = reinterpret_cast<FreeClientPlugInInstanceFn>(bind(PLUGIN_ORDINAL_FREE_INSTANCE));
  m_freePlugin = reinterpret_cast<FreePluginFn>(bind(PLUGIN_ORDINAL_FREE_PLUGIN));
  m_get = reinterpret_cast<GetClientPlugInInstanceFn>(bind(PLUGIN_ORDINAL_GET_INSTANCE));
  auto init = reinterpret_cast<InitPluginFn>(bind(PLUGIN_ORDINAL_INIT_PLUGIN));
  if (m_free == nullptr || m_freePlugin == nullptr || m_get == nullptr || init == nullptr) {
    HOST_LOG(5, "Plug-in %s lacks its exports", m_library.c_str());
    return false;
  }
  const int result = init();
  HOST_LOG(3, "InitPlugin %s %d", m_library.c_str(), result);
  // With zeroIsSuccess a result of 0 means started; without it 0 means failed and 1 or -1 means
  // started.
  m_ready = m_zeroIsSuccess ? result == 0 : result != 0;
  return m_ready;
}

CClient_Interface* CPluginHost::Create() {
  if (!Ready()) return nullptr;
  return m_get(0);
}

void CPluginHost::Destroy(CClient_Interface* object) {
  if (object != nullptr && m_free != nullptr) m_free(object);
}
