// A window whose procedure is a std::function, bound through the creation
// parameter at WM_NCCREATE, as the window base classes above this layer do.
#pragma once

#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "winapi/windows.h"

using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

inline LRESULT CALLBACK_TestProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* handler = reinterpret_cast<Handler*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (handler != nullptr && *handler) return (*handler)(hwnd, msg, wParam, lParam);
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

inline void RegisterTestClass(const char* name = "TestWnd", UINT style = 0) {
  WNDCLASSA wc{};
  wc.style = style;
  wc.lpfnWndProc = CALLBACK_TestProc;
  wc.lpszClassName = name;
  RegisterClassA(&wc);
}

// The handler must outlive the window.
inline HWND MakeWindow(Handler* handler, const char* title = "", DWORD style = WS_POPUP, HWND parent = 0,
                       RECT r = {0, 0, 100, 100}, const char* cls = "TestWnd", int id = 0) {
  RegisterTestClass(cls);
  return CreateWindowExA(0, cls, title, style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                         static_cast<HMENU>(id), 0, handler);
}

// Runs the calling thread's loop until WM_QUIT; returns its code.
inline int RunLoop() {
  MSG msg;
  while (GetMessageA(&msg, 0, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}

// Handles what is waiting, without blocking.
inline void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Pumps the calling thread's messages until `done` holds; false when it did
// not within `ms` (generous: the machine may be loaded).
inline bool PumpUntil(const std::function<bool()>& done, int ms = 20000) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    Pump();
    usleep(2000);
  }
  return true;
}

// A WM_PAINT handler's work for a window of one colour.
inline void PaintSolid(HWND hwnd, COLORREF colour) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT rc;
  GetClientRect(hwnd, &rc);
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rc, brush);
  DeleteObject(brush);
  EndPaint(hwnd, &ps);
}
