#include "TopLevelStacking.h"

#include <algorithm>
#include <vector>

namespace winapi {
namespace {

bool Topmost(CMessageHub& hub, HWND hwnd) {
  WindowRecord* w = hub.FindLocked(hwnd);
  return w != nullptr && (w->exStyle & WS_EX_TOPMOST) != 0;
}

// `hwnd` and the windows it owns, directly or through others, top first.
std::vector<HWND> OwnedTree(CMessageHub& hub, HWND hwnd) {
  const auto& order = hub.TopLevelLocked();
  std::vector<HWND> tree{hwnd};
  for (bool grew = true; grew;) {
    grew = false;
    for (HWND h : order) {
      WindowRecord* w = hub.FindLocked(h);
      if (w == nullptr || std::find(tree.begin(), tree.end(), h) != tree.end()) continue;
      if (std::find(tree.begin(), tree.end(), w->owner) != tree.end()) {
        tree.push_back(h);
        grew = true;
      }
    }
  }
  std::vector<HWND> inOrder;
  for (HWND h : order) {
    if (std::find(tree.begin(), tree.end(), h) != tree.end()) inOrder.push_back(h);
  }
  return inOrder;
}

// Moves the first owned window found below its owner to right above the
// owner; false when none is.
bool LiftOneOwned(CMessageHub& hub, std::vector<HWND>& order) {
  for (size_t i = 0; i < order.size(); ++i) {
    WindowRecord* w = hub.FindLocked(order[i]);
    if (w == nullptr || w->owner == 0) continue;
    auto owner = std::find(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(i), w->owner);
    if (owner == order.begin() + static_cast<std::ptrdiff_t>(i)) continue;  // not above it
    if (Topmost(hub, w->owner)) w->exStyle |= WS_EX_TOPMOST;
    const HWND lifted = order[i];
    const std::ptrdiff_t at = owner - order.begin();
    order.erase(order.begin() + static_cast<std::ptrdiff_t>(i));
    order.insert(order.begin() + at, lifted);
    return true;
  }
  return false;
}

}  // namespace

void KeepOwnedAboveOwnersLocked(CMessageHub& hub) {
  auto& order = hub.TopLevelLocked();
  std::stable_partition(order.begin(), order.end(), [&hub](HWND h) { return Topmost(hub, h); });
  // Each lift puts a window right above its owner; ownership has no cycles,
  // so this ends, at the latest after a lift per window and level.
  size_t lifts = 0;
  while (lifts++ <= order.size() * order.size() && LiftOneOwned(hub, order)) {
  }
}

void RestackTopLevelLocked(CMessageHub& hub, HWND hwnd, HWND insertAfter) {
  WindowRecord* w = hub.FindLocked(hwnd);
  if (w == nullptr) return;
  std::vector<HWND> group = OwnedTree(hub, hwnd);
  // Topmost or not, an owner's owned windows go with it; a window that
  // stops being topmost takes its owners along too.
  for (HWND h : group) {
    WindowRecord* g = hub.FindLocked(h);
    if (insertAfter == HWND_TOPMOST) g->exStyle |= WS_EX_TOPMOST;
    if (insertAfter == HWND_NOTOPMOST) g->exStyle &= ~WS_EX_TOPMOST;
  }
  for (WindowRecord* o = hub.FindLocked(w->owner); insertAfter == HWND_NOTOPMOST && o != nullptr;
       o = hub.FindLocked(o->owner)) {
    o->exStyle &= ~WS_EX_TOPMOST;
  }
  // Owned windows of the other band (a topmost tooltip of an ordinary
  // window) are above the owner wherever it goes, and keep their place.
  const bool topmost = (w->exStyle & WS_EX_TOPMOST) != 0;
  std::erase_if(group, [&](HWND h) { return Topmost(hub, h) != topmost; });
  auto& order = hub.TopLevelLocked();
  for (HWND h : group) std::erase(order, h);
  auto pos = order.begin();
  if (insertAfter == HWND_BOTTOM) {
    pos = order.end();
  } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
    if (!topmost) pos = std::find_if_not(order.begin(), order.end(), [&hub](HWND h) { return Topmost(hub, h); });
  } else {
    auto after = std::find(order.begin(), order.end(), insertAfter);
    pos = after == order.end() ? order.begin() : after + 1;
  }
  order.insert(pos, group.begin(), group.end());
  KeepOwnedAboveOwnersLocked(hub);
}

}  // namespace winapi
