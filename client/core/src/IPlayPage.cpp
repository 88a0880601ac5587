/*
 * Creates and destroys the plain child window of a page.
 */
#include "core/IPlayPage.h"

#include "winapi/windows.h"

namespace {

constexpr char kPageClass[] = "KavrelEmptyPage";

LRESULT EmptyPageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

HWND IPlayPage::CreatePage(HWND parent, UINT id, const char* name) {
  WNDCLASSA wc{};
  // The class is registered just once; later pages find it here.
  if (!GetClassInfoA(0, kPageClass, &wc)) {
    wc.lpfnWndProc = EmptyPageProc;
    wc.lpszClassName = kPageClass;
    RegisterClassA(&wc);
  }
  m_hPageWnd = CreateWindowExA(0, kPageClass, name, WS_CHILD | WS_CLIPCHILDREN, 0, 0, 10, 10, parent,
                               static_cast<HMENU>(id), 0, nullptr);
  return m_hPageWnd;
}

void IPlayPage::DestroyPage() {
  // The window may already be gone, for instance with its parent; clearing the handle makes a
  // second call harmless.
  if (m_hPageWnd != 0 && IsWindow(m_hPageWnd)) DestroyWindow(m_hPageWnd);
  m_hPageWnd = 0;
}
