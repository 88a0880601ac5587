/*
 * Holds the app pointer and two mode numbers for the whole process, as atomics, so threads can
 * read and set them without a lock.
 */
#include "core/IMainUIApp.h"

#include <atomic>

namespace {
std::atomic<IMainUIApp*> g_app{nullptr};
std::atomic<int> g_embedded{0};
std::atomic<int> g_compact{0};
}  // namespace

IMainUIApp* GetMainUIApp() { return g_app; }
void SetMainUIApp(IMainUIApp* app) { g_app = app; }
int GetEmbeddedMode() { return g_embedded; }
void SetEmbeddedMode(int embedded) { g_embedded = embedded; }
int GetCompactMode() { return g_compact; }
void SetCompactMode(int compact) { g_compact = compact; }
