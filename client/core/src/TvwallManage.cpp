/*
 * Connects the client to the TV wall plug-in. Init loads the library, gets its instance and hands
 * it the known walls as a linked list; the other methods pass their calls on to that instance and
 * return -1 while none is bound.
 */
#include "core/TvwallManage.h"

#include <list>
#include <mutex>

#include "LaunchLog.h"
#include "codepage/codepage.h"
#include "core/JEXLOMgr.h"
#include "winapi/module.h"

CTvwallManage* CTvwallManage::GetInstance() {
  static std::once_flag once;
  static CTvwallManage* instance = nullptr;
  std::call_once(once, [] { instance = new CTvwallManage(); });
  return instance;
}

ToWallInstance* CTvwallManage::BindPlugin(const char* libraryName) {
  // A second call returns the bound instance without loading the library again.
  if (m_pToWallInstance != nullptr) return m_pToWallInstance;
  HMODULE module = LoadLibraryA(libraryName);
  if (module == 0) return nullptr;
  // The entry point is looked up by ordinal, so that number must match the plug-in's export table.
  auto get = reinterpret_cast<GetToWallInstanceFn>(GetProcAddress(module, MAKEINTRESOURCEA(kGetToWallInstanceOrdinal)));
  if (get != nullptr) m_pToWallInstance = get();
  // The plug-in stays loaded for the life of the process.
  if (m_pToWallInstance == nullptr) FreeLibrary(module);
  return m_pToWallInstance;
}

int CTvwallManage::Init() {
  if (BindPlugin(kPluginName) == nullptr) {
    LAUNCH_LOG(MIRREL_ERROR, "CTvwallManage::Init", "\xB5\xE7\xCA\xD3\xC7\xBD\xB3\xF5\xCA\xBC\xBB\xAF\xCA\xA7\xB0\xDC");
    return -1;
  }
  const std::list<TVWALL_RES_INFO> walls = CJEXLOMgr::GetInstance()->GetTvWallList();
  if (walls.empty()) return -1;
  tagUITvwallListNode* first = nullptr;
  // link points at the place where the next node belongs, first the head and then each node's next
  // field, so the walls keep their order without a special case for the first.
  tagUITvwallListNode** link = &first;
  for (const TVWALL_RES_INFO& wall : walls) {
    auto* node = new tagUITvwallListNode{};
    codepage::CopyField(node->indexCode, wall.originalIndexCode);
    codepage::CopyField(node->name, wall.name);
    codepage::CopyField(node->serverAddress, wall.proxyAddress);
    node->serverPort = wall.proxyPort;
    *link = node;
    link = &node->next;
  }
  m_pToWallInstance->Initialize(first);
  // The nodes belong to this method and are gone once Init returns.
  while (first != nullptr) {
    tagUITvwallListNode* next = first->next;
    delete first;
    first = next;
  }
  return -1;
}

int CTvwallManage::SetText(const std::string& cameraIndexCode) {
  if (m_pToWallInstance == nullptr) return -1;
  return m_pToWallInstance->SetText(cameraIndexCode.c_str());
}

int CTvwallManage::ShowWndUI(HWND parent, RECT* rect, TVWALL_PARAM_INFO* out) {
  if (m_pToWallInstance == nullptr) return -1;
  int playbackHandle = 0;  // live pictures only: the handle is not kept
  // Any nonzero result of the plug-in becomes -1 for the caller.
  return m_pToWallInstance->ShowWndUI(parent, rect, out, &playbackHandle) == 0 ? 0 : -1;
}

int CTvwallManage::StopRealPlay(const TVWALL_PARAM_INFO& wnd) {
  if (m_pToWallInstance == nullptr) return -1;
  return m_pToWallInstance->StopRealPlay(wnd);
}
