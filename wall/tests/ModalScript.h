// For the tests of the plug-in as the client loads it: binding its table,
// the one-wall list node and answer, scripting a person's part in the modal
// dialog from a window timer, and reading the wall server stand-in's record.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include <cstring>

#include "WallServer.h"
#include "pendrova/ToWallInstance.h"
#include "solvind32/CSkinTestDriver.h"
#include "winapi/module.h"
#include "wistrel/CInfoBox.h"

namespace modal_script {

// What a person does while the modal dialog runs: each step waits for its
// condition, then acts; a window timer runs them inside the modal loop.
struct Script {
  struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
  };
  std::deque<Step> steps;
  static Script*& Current() {
    static Script* current = nullptr;
    return current;
  }
  static void Tick(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    Script* script = Current();
    if (script == nullptr || script->steps.empty()) {
      KillTimer(hwnd, id);
      return;
    }
    if (!script->steps.front().ready()) return;
    auto act = script->steps.front().act;
    script->steps.pop_front();
    act();
  }
  void Start() {
    Current() = this;
    SetTimer(CSkinTestDriver::TimerWindow(), 7, 5, Tick);
  }
};

inline HWND Dialog() { return CSkinTestDriver::FindOwnWindow("CToWallWnd"); }
inline HWND Box() { return CSkinTestDriver::FindOwnWindow(CInfoBox::kClassName); }

// A click at a point of the dialog, given to the window under it.
inline void ClickDialogAt(int x, int y) {
  POINT p{x, y};
  ClientToScreen(Dialog(), &p);
  SetCursorPos(p.x, p.y);
  HWND wnd = WindowFromPoint(p);
  ScreenToClient(wnd, &p);
  PostMessageA(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  PostMessageA(wnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}


inline int Count(const testbed::WallServer& server, const std::string& method, const std::string& path) {
  int n = 0;
  for (const auto& r : server.Records()) n += (r.method == method && r.path == path) ? 1 : 0;
  return n;
}

// The table of the plug-in loaded by that name, or null.
inline ToWallInstance* BindPendrova(const std::string& name = "Pendrova.dll") {
  HMODULE module = LoadLibraryA(name.c_str());
  if (module == 0) return nullptr;
  auto get = reinterpret_cast<GetToWallInstanceFn>(GetProcAddress(module, MAKEINTRESOURCEA(2)));
  return get == nullptr ? nullptr : get();
}

// The client's node of wall "wall-east" on the stand-in at port.
inline tagUITvwallListNode EastWallNode(int port) {
  tagUITvwallListNode node{};
  std::strcpy(node.indexCode, "wall-east");
  std::strcpy(node.name, "east");
  std::strcpy(node.serverAddress, "127.0.0.1");
  node.serverPort = port;
  return node;
}

// The server's answer to a live start that plays the camera.
inline std::string Playing(const std::string& camera) {
  vms::Wnd played;
  played.mutable_camera()->set_index_code(camera);
  return played.SerializeAsString();
}

}  // namespace modal_script
