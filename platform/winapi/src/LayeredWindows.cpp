/*
 * Remembers the layered attributes of each window in one table guarded by a mutex.
 * SetLayeredWindowAttributes checks its arguments, stores the look and asks for a repaint; readers
 * get a copy through LayeredLookOf, so they hold no reference into the table.
 */
#include "LayeredWindows.h"

#include <mutex>
#include <unordered_map>

#include "winapi/winbase.h"
#include "winapi/winuser.h"

namespace winapi {
namespace {

std::mutex& Mutex() {
  static auto* m = new std::mutex;
  return *m;
}

std::unordered_map<HWND, LayeredLook>& Looks() {
  static auto* looks = new std::unordered_map<HWND, LayeredLook>;
  return *looks;
}

}  // namespace

bool LayeredLookOf(HWND hwnd, LayeredLook* look) {
  std::lock_guard<std::mutex> lock(Mutex());
  auto it = Looks().find(hwnd);
  if (it == Looks().end()) return false;
  *look = it->second;
  return true;
}

}  // namespace winapi

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
  if (!IsWindow(hwnd) || !(GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED) ||
      (flags & ~(LWA_COLORKEY | LWA_ALPHA)) != 0) {
    SetLastError(IsWindow(hwnd) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> lock(winapi::Mutex());
    auto& looks = winapi::Looks();
    // Nothing here is told when a window goes away, so each set sweeps out dead entries and keeps
    // the table from growing.
    std::erase_if(looks, [](const auto& entry) { return !IsWindow(entry.first); });
    // The mask keeps the three colour bytes of the key.
    looks[hwnd] = winapi::LayeredLook{key & 0xFFFFFF, alpha, flags};
  }
  // The display shows the new look with the next picture.
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags) {
  winapi::LayeredLook look;
  // A destroyed window's entry stays until the next sweep, hence the IsWindow test.
  if (!winapi::LayeredLookOf(hwnd, &look) || !IsWindow(hwnd)) return FALSE;
  if (key) *key = look.key;
  if (alpha) *alpha = look.alpha;
  if (flags) *flags = look.flags;
  return TRUE;
}
