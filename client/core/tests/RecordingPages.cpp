/*
 * Creates child windows that append each message from WM_USER up to a PageRecord, and searches
 * such records. The window holds a bare pointer to the record, which must stay alive while
 * messages can arrive.
 */
#include "RecordingPages.h"

#include <algorithm>

namespace {

constexpr char kClass[] = "RecordingPageWnd";

LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Null until CreateRecordingWindow stores the record, so messages sent during creation are not
  // kept.
  auto* rec = reinterpret_cast<PageRecord*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (rec != nullptr && msg >= WM_USER) rec->messages.emplace_back(msg, wParam);
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

std::vector<int> PageRecord::layouts() const {
  std::vector<int> keys;
  for (const auto& [msg, w] : messages) {
    if (msg == 11027) keys.push_back(static_cast<int>(w));
  }
  return keys;
}

bool PageRecord::Has(const std::string& call) const {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

int PageRecord::Count(const std::string& prefix) const {
  // rfind from position 0 can match only at the start: "Stop" counts both "Stop(0,1)" and
  // "StopAll".
  return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                        [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

HWND CreateRecordingWindow(HWND parent, UINT id, PageRecord* record) {
  WNDCLASSA wc{};
  if (!GetClassInfoA(0, kClass, &wc)) {
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = kClass;
    RegisterClassA(&wc);
  }
  HWND hwnd = CreateWindowExA(0, kClass, "", WS_CHILD, 0, 0, 10, 10, parent, static_cast<HMENU>(id), 0, nullptr);
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
  return hwnd;
}
