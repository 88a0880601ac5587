/*
 * Carries the text of a key press from the posting of its message to its translation. KeepKeyText
 * appends to one process-wide queue under a mutex, KeyDownRetrieved moves a matching entry into a
 * slot of the calling thread, and TakeKeyText empties that slot. The calls need this order, the
 * last two on the same thread. UsLayoutCharacter uses none of this state.
 */
#include "KeyCharacters.h"

#include <deque>
#include <mutex>

#include "winapi/winuser.h"

namespace winapi {
namespace {

struct KeptText {
  HWND target;
  int vk;
  std::string gbk;
};

// Presses nobody translates (a hook dropped them, a loop without
// TranslateMessage) must not pile up.
constexpr size_t kMaxKept = 64;

std::mutex& Mutex() {
  // Allocated once and never freed, so threads still running at process exit do not meet a
  // destroyed mutex.
  static auto* m = new std::mutex;
  return *m;
}

std::deque<KeptText>& Kept() {
  static auto* d = new std::deque<KeptText>;
  return *d;
}

}  // namespace

void KeepKeyText(HWND target, int vk, std::string gbk) {
  std::lock_guard<std::mutex> lock(Mutex());
  auto& kept = Kept();
  kept.push_back(KeptText{target, vk, std::move(gbk)});
  // The 65th entry pushes out the oldest one.
  if (kept.size() > kMaxKept) kept.pop_front();
}

namespace {
struct Retrieved {
  HWND target = 0;
  int vk = 0;
  bool valid = false;
  std::string gbk;
};
thread_local Retrieved t_retrieved;
}  // namespace

void KeyDownRetrieved(HWND target, int vk) {
  // Clearing the slot before the search keeps an earlier press's text from being taken for a press
  // that has none.
  t_retrieved = Retrieved{target, vk, false, {}};
  std::lock_guard<std::mutex> lock(Mutex());
  auto& kept = Kept();
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    // Searching from the front hands out repeated presses of one key in the order they were
    // posted.
    if (it->target == target && it->vk == vk) {
      t_retrieved.gbk = std::move(it->gbk);
      t_retrieved.valid = true;
      kept.erase(it);
      return;
    }
  }
}

bool TakeKeyText(HWND target, int vk, std::string* gbk) {
  if (!t_retrieved.valid || t_retrieved.target != target || t_retrieved.vk != vk) return false;
  *gbk = std::move(t_retrieved.gbk);
  // A second call for the same press now returns false.
  t_retrieved.valid = false;
  return true;
}

char UsLayoutCharacter(int vk, bool shift, bool capsLock) {
  // Shift and Caps Lock cancel each other: 'A' with both on gives 'a'.
  if (vk >= 'A' && vk <= 'Z') return static_cast<char>((shift != capsLock) ? vk : vk - 'A' + 'a');
  // The digit indexes the string: shifted '2' gives '@'. Caps Lock plays no part here.
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : static_cast<char>(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return static_cast<char>('0' + vk - VK_NUMPAD0);
  struct Punct {
    int vk;
    char plain, shifted;
  };
  static const Punct table[] = {
      {VK_OEM_1, ';', ':'},      {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'},
      {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},    {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},
      {VK_OEM_5, '\\', '|'},     {VK_OEM_6, ']', '}'},    {VK_OEM_7, '\'', '"'},    {VK_MULTIPLY, '*', '*'},
      {VK_ADD, '+', '+'},        {VK_SUBTRACT, '-', '-'}, {VK_DECIMAL, '.', '.'},   {VK_DIVIDE, '/', '/'},
      {VK_SPACE, ' ', ' '},      {VK_RETURN, '\r', '\r'}, {VK_BACK, '\b', '\b'},    {VK_TAB, '\t', '\t'},
      {VK_ESCAPE, '\x1b', '\x1b'}};
  for (const Punct& p : table) {
    if (p.vk == vk) return shift ? p.shifted : p.plain;
  }
  return 0;
}

}  // namespace winapi
