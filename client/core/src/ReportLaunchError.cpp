/*
 * Passes launch error texts to one process-wide handler; without a handler the text is dropped.
 */
#include "core/ReportLaunchError.h"

#include <mutex>

namespace {

std::mutex g_handlerLock;

LaunchErrorHandler& Handler() {
  static LaunchErrorHandler handler;
  return handler;
}

}  // namespace

void SetLaunchErrorHandler(LaunchErrorHandler handler) {
  std::lock_guard<std::mutex> guard(g_handlerLock);
  Handler() = std::move(handler);
}

void ReportLaunchError(const std::string& text) {
  // The handler runs on a copy outside the lock, so it may itself call SetLaunchErrorHandler
  // without deadlock.
  LaunchErrorHandler handler;
  {
    std::lock_guard<std::mutex> guard(g_handlerLock);
    handler = Handler();
  }
  // "错误:" in the client's code page.
  if (handler) handler("\n\n\xb4\xed\xce\xf3:" + text);
}
