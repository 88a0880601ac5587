#include "core/ReportLaunchError.h"

#include <mutex>

namespace {

std::mutex g_lock;
LaunchErrorHandler g_handler;

}  // namespace

void SetLaunchErrorHandler(LaunchErrorHandler handler) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_handler = std::move(handler);
}

void ReportLaunchError(const std::string& text) {
  LaunchErrorHandler handler;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    handler = g_handler;
  }
  // "错误:" in the client's code page.
  if (handler) handler("\n\n\xb4\xed\xce\xf3:" + text);
}
