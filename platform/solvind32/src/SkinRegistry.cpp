/*
 * Holds the engine's process-wide tables behind one mutex, which each function touching them takes
 * for its whole body. Skins are held by shared pointers, while forms and the list of
 * program-opened skins are plain pointers, so whoever destroys a form must remove it here first.
 * The last error lies outside the lock because each thread has its own.
 */
#include "SkinRegistry.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "CSkin.h"

namespace {

struct Registry {
  std::mutex mutex;
  std::map<HWND, CSkinForm*> forms;
  std::vector<std::shared_ptr<CSkin>> skins;
  std::vector<CSkin*> processSkins;  // opened by the program: the first is current
  bool usePolvenna = false;
};

Registry& Reg() {
  // Created on first use and never deleted, so it still works while other static objects are being
  // destroyed at exit.
  static Registry* r = new Registry;
  return *r;
}

thread_local int t_lastError = 0;

}  // namespace

void SkinRegistry_AddForm(HWND hwnd, CSkinForm* form) {
  std::lock_guard<std::mutex> lock(Reg().mutex);
  Reg().forms[hwnd] = form;
}

void SkinRegistry_RemoveForm(HWND hwnd) {
  std::lock_guard<std::mutex> lock(Reg().mutex);
  Reg().forms.erase(hwnd);
}

CSkinForm* SkinRegistry_FindForm(HWND hwnd) {
  std::lock_guard<std::mutex> lock(Reg().mutex);
  auto it = Reg().forms.find(hwnd);
  return it == Reg().forms.end() ? nullptr : it->second;
}

std::shared_ptr<CSkin> SkinRegistry_Shared(CSkin* skin) {
  std::lock_guard<std::mutex> lock(Reg().mutex);
  for (auto& s : Reg().skins) {
    // Only addresses are compared, so an unknown or closed handle is never dereferenced.
    if (s.get() == skin) return s;
  }
  return nullptr;
}

void SkinRegistry_AddSkin(std::shared_ptr<CSkin> skin, bool processSkin) {
  std::lock_guard<std::mutex> lock(Reg().mutex);
  // Must come before the move below, which leaves `skin` empty.
  if (processSkin) Reg().processSkins.push_back(skin.get());
  Reg().skins.push_back(std::move(skin));
}

// Forms built on the skin keep their share of it until their windows go.
void SkinRegistry_RemoveSkin(CSkin* skin) {
  std::lock_guard<std::mutex> lock(Reg().mutex);
  auto& skins = Reg().skins;
  skins.erase(std::remove_if(skins.begin(), skins.end(), [skin](const auto& s) { return s.get() == skin; }),
              skins.end());
  auto& process = Reg().processSkins;
  process.erase(std::remove(process.begin(), process.end(), skin), process.end());
}

CSkin* SkinRegistry_Current() {
  std::lock_guard<std::mutex> lock(Reg().mutex);
  return Reg().processSkins.empty() ? nullptr : Reg().processSkins.front();
}

thread_local std::string t_lastErrorText;
void SkinRegistry_SetError(int error, const std::string& text) {
  t_lastError = error;
  t_lastErrorText = text;
}
int SkinRegistry_GetError() { return t_lastError; }
// The pointer is valid until the same thread sets its next error.
const char* SkinRegistry_GetErrorText() { return t_lastErrorText.c_str(); }

void SkinRegistry_SetUsePolvenna(bool use) {
  std::lock_guard<std::mutex> lock(Reg().mutex);
  Reg().usePolvenna = use;
}

bool SkinRegistry_UsePolvenna() {
  std::lock_guard<std::mutex> lock(Reg().mutex);
  return Reg().usePolvenna;
}
