#include "SkinClipboard.h"

#include <mutex>

namespace {
std::mutex& Mutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::string& Text() {
  static auto* t = new std::string;
  return *t;
}
}  // namespace

void SkinClipboard_SetText(const std::string& gbk) {
  std::lock_guard<std::mutex> lock(Mutex());
  Text() = gbk;
}

std::string SkinClipboard_GetText() {
  std::lock_guard<std::mutex> lock(Mutex());
  return Text();
}
