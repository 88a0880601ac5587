#include "LayoutHandles.h"

#include <mutex>
#include <new>

#include "winapi/gdiplus.h"

namespace {

std::mutex g_lock;
int g_count = 0;
ULONG_PTR g_gdiplusToken = 0;

void BringUp() {
  if (g_count != 0 || g_gdiplusToken != 0) return;
  Gdiplus::GdiplusStartupInput input;
  if (Gdiplus::GdiplusStartup(&g_gdiplusToken, &input, nullptr) != Gdiplus::Ok) g_gdiplusToken = 0;
}

void TakeDown() {
  if (g_count != 0 || g_gdiplusToken == 0) return;
  Gdiplus::GdiplusShutdown(g_gdiplusToken);
  g_gdiplusToken = 0;
}

}  // namespace

void* LayoutHandles::Create(HWND parent, bool framed, const RECT* rect) {
  {
    std::lock_guard<std::mutex> lock(g_lock);
    BringUp();
  }
  // No framed layout window is built here; a framed request gets nothing.
  if (parent == 0 || framed) return nullptr;
  auto* wnd = new (std::nothrow) CLayoutWnd();
  if (wnd == nullptr) return nullptr;
  if (!wnd->Create(parent, rect)) {
    delete wnd;
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(g_lock);
  ++g_count;
  return static_cast<CLayoutWndBase*>(wnd);
}

void LayoutHandles::Destroy(void** handle) {
  if (handle == nullptr) return;
  if (*handle != nullptr) {
    CLayoutWndBase* base = Base(*handle);
    base->DestroyWindow();
    delete base;
    std::lock_guard<std::mutex> lock(g_lock);
    --g_count;
    TakeDown();
  }
  *handle = nullptr;
}

CLayoutWnd* LayoutHandles::Wnd(void* handle) { return handle ? Base(handle)->GetLayoutWnd() : nullptr; }
