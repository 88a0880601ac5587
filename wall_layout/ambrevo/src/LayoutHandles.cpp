/*
 * Creates and destroys layout windows behind opaque handles and keeps the shared skin and GDI+
 * alive while handles exist. The mutex covers the bring-up, the count and the take-down, but not
 * the creation or deletion of a window. A window is deleted before the count drops, so the shared
 * resources outlast it.
 */
#include "LayoutHandles.h"

#include <mutex>
#include <new>

#include "CDuiLayoutWnd.h"
#include "PngCache.h"
#include "solvind32/Solvind32.h"
#include "winapi/gdiplus.h"

namespace {

std::mutex g_lock;
int g_count = 0;
ULONG_PTR g_gdiplusToken = 0;
CSkin* g_skin = nullptr;

void BringUp() {
  if (g_count != 0) return;
  if (g_skin == nullptr) {
    SetUsePolvenna(1);
    g_skin = Skin_OpenPackageA("skin\\Public\\Fenlowe\\Fenlowe.dui", "skin\\Public\\Fenlowe\\Fenlowe.skn");
  }
  if (g_gdiplusToken != 0) return;
  Gdiplus::GdiplusStartupInput input;
  if (Gdiplus::GdiplusStartup(&g_gdiplusToken, &input, nullptr) != Gdiplus::Ok) g_gdiplusToken = 0;
}

void TakeDown() {
  if (g_count != 0) return;
  if (g_skin) Skin_Release(g_skin);
  g_skin = nullptr;
  // The cached images are GDI+ objects and must be deleted before GdiplusShutdown.
  PngCache::Clear();
  if (g_gdiplusToken == 0) return;
  Gdiplus::GdiplusShutdown(g_gdiplusToken);
  g_gdiplusToken = 0;
}

}  // namespace

void* LayoutHandles::Create(HWND parent, bool framed, const RECT* rect) {
  {
    std::lock_guard<std::mutex> lock(g_lock);
    // This precedes the parent check, so a failed call can leave the skin and GDI+ up with a count
    // of 0; the tests in BringUp keep the next call from loading them twice.
    BringUp();
  }
  if (parent == 0) return nullptr;
  CLayoutWndBase* wnd = nullptr;
  if (framed) {
    wnd = new (std::nothrow) CDuiLayoutWnd();
  } else {
    wnd = new (std::nothrow) CLayoutWnd();
  }
  if (wnd == nullptr) return nullptr;
  if (!wnd->Create(parent, rect)) {
    delete wnd;
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(g_lock);
  ++g_count;
  return wnd;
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

CSkin* LayoutHandles::Skin() { return g_skin; }

CLayoutWnd* LayoutHandles::Wnd(void* handle) { return handle ? Base(handle)->GetLayoutWnd() : nullptr; }
