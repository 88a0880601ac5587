#include "HollimereCallbacks.h"

#include <algorithm>
#include <cstring>

int CascMsgCallBack(int32_t handle, int32_t type, int32_t code, const char* text, int32_t user) {
  HollimereObjects::With(user, [&](CHollimere& object) { object.OnGatewayMessage(handle, type, code, text); });
  return 0;
}

int CascStreamCallBack(int32_t handle, int32_t type, const void* data, int32_t length, int32_t user) {
  HollimereObjects::With(user, [&](CHollimere& object) { object.OnStream(handle, type, data, length); });
  return 0;
}

std::string Field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

void CopyText(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}
