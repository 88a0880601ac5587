/*
 * Shows a notice in a message box, or hands it to a hook when one is set; an empty hook brings the
 * box back.
 */
#include "pictures/PicturesNotice.h"

#include <mutex>

#include "dialogs/MyMessageBox.h"

namespace {
std::mutex g_hookLock;
std::function<void(const std::string&)> g_hook;
}  // namespace

void ShowPicturesNotice(const std::string& text) {
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard<std::mutex> hold(g_hookLock);
    // Copied so the call runs without the lock; a hook may then replace itself without deadlock.
    hook = g_hook;
  }
  if (hook) {
    hook(text);
    return;
  }
  CMyMessageBox::Show(text, 0, nullptr);
}

void SetPicturesNoticeHook(std::function<void(const std::string&)> hook) {
  std::lock_guard<std::mutex> hold(g_hookLock);
  g_hook = std::move(hook);
}
