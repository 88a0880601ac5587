#include "storesvc/ModuleHttps.h"

#include <atomic>

namespace storesvc {

namespace {
// Atomic, so that a switch from one thread and a creation on another are no
// data race.
std::atomic<bool> g_httpsSwitch{false};
}  // namespace

bool moduleHttpsSwitch() { return g_httpsSwitch.load(std::memory_order_relaxed); }

void setModuleHttpsSwitch(bool on) { g_httpsSwitch.store(on, std::memory_order_relaxed); }

}  // namespace storesvc
