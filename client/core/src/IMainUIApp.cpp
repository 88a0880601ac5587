#include "core/IMainUIApp.h"

#include <atomic>

namespace {
std::atomic<IMainUIApp*> g_app{nullptr};
std::atomic<int> g_embedded{0};
}  // namespace

IMainUIApp* GetMainUIApp() { return g_app; }
void SetMainUIApp(IMainUIApp* app) { g_app = app; }
int GetEmbeddedMode() { return g_embedded; }
void SetEmbeddedMode(int embedded) { g_embedded = embedded; }
