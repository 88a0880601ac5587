// A stand-in of the video-wall plug-in for the binding's tests: the same
// interface table at ordinal 2, each slot recording its call, and one named
// export that hands the record to the test.
#include <cstdio>
#include <mutex>
#include <string>

#include "pendrova/ToWallInstance.h"
#include "winapi/exports.h"

namespace {

std::mutex g_lock;
std::string g_calls;
bool g_refuseStops = false;  // the wall server's refusal, as the plug-in reports it

void Record(const std::string& line) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_calls += line + "\n";
}

int Initialize(tagUITvwallListNode* first) {
  std::string line = "Initialize";
  for (const tagUITvwallListNode* n = first; n != nullptr; n = n->next) {
    line += std::string(" [") + n->indexCode + "|" + n->name + "|" + n->serverAddress + "|" +
            std::to_string(n->serverPort) + "]";
  }
  Record(line);
  return 0;
}
void Uninitialize() { Record("Uninitialize"); }
int SetText(const char* code) {
  Record(std::string("SetText ") + code);
  return -1;
}
int StopRealPlay(TVWALL_PARAM_INFO wnd) {
  Record(std::string("StopRealPlay ") + wnd.serverAddress + ":" + std::to_string(wnd.port) + " " +
         std::to_string(wnd.wallId) + " " + std::to_string(wnd.wallWindowId));
  std::lock_guard<std::mutex> guard(g_lock);
  return g_refuseStops ? -1 : 0;
}
int ShowWndUI(HWND parent, const RECT* rect, TVWALL_PARAM_INFO* out, int* handle) {
  Record("ShowWndUI " + std::to_string(parent) + " " + std::to_string(rect->right) + "x" +
         std::to_string(rect->bottom));
  std::snprintf(out->serverAddress, sizeof out->serverAddress, "10.9.8.7");
  out->port = 6000;
  out->wallId = 3;
  out->wallWindowId = 12;
  *handle = 77;
  return 0;
}
int InputData(int, int, BYTE*, DWORD) { return 0; }
int StopPBToWall(int) { return 0; }
int SpeedToWall(int, int) { return -1; }
int GetPassiveStatus(int) { return -1; }
int PauseToWall(int, int) { return -1; }
int ResetData(int) { return -1; }

ToWallInstance g_table = {Initialize, Uninitialize, SetText,  StopRealPlay, ShowWndUI, InputData,
                          StopPBToWall, SpeedToWall, GetPassiveStatus, PauseToWall, ResetData};

}  // namespace

KAVREL_API ToWallInstance* GetToWallInstance() { return &g_table; }

// The calls so far, one line each; a non-zero reset empties the record.
KAVREL_API const char* TvwallTestPlugin_Calls(int reset) {
  static std::string copy;
  std::lock_guard<std::mutex> guard(g_lock);
  copy = g_calls;
  if (reset != 0) g_calls.clear();
  return copy.c_str();
}

// A non-zero value makes every later stop fail as a refusing wall server does.
KAVREL_API void TvwallTestPlugin_RefuseStops(int refuse) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_refuseStops = refuse != 0;
}

KAVREL_ORDINAL_TABLE(KAVREL_ORDINAL(2, GetToWallInstance))
