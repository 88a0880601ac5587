// Window painting. Every top-level window composes into an off-screen 32-bit
// canvas of its client size; a child window draws into its part of its
// top-level window's canvas, clipped to its own and its parents' client
// areas. Parents paint before their children: painting a window invalidates
// its visible children, which then paint over it.
//
// When DISPLAY is set each top-level window is shown in an X11 window of its
// own (X11Display.cpp); without it everything runs headless. Any window can
// be saved as a PNG file, and with KAVREL_WINDOW_SNAPSHOTS=<folder> every
// top-level window is written to <folder>/window_<handle>.png after each paint.
#pragma once

#include "winapi/gdi.h"
#include "winapi/winuser.h"

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;  // the window's WM_ERASEBKGND left the background to paint
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

struct HRGN__;
using HRGN = HRGN__*;  // regions are not kept; RedrawWindow takes null

constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);        // the client area; 0 for no window
HDC GetWindowDC(HWND hwnd);  // windows have no frame here: the same as GetDC
int ReleaseDC(HWND hwnd, HDC hdc);
BOOL RedrawWindow(HWND hwnd, const RECT* update, HRGN region, UINT flags);

// Writes what a window shows (its client area, children included, as last
// painted) to a PNG file. False when the window or the file cannot be had.
BOOL SaveWindowPng(HWND hwnd, const char* path);

namespace winapi {
// The default background erase: fills the client area with the class brush.
// Returns 1 when it painted, 0 when the class has none.
LRESULT EraseWithClassBrush(HWND hwnd, HDC hdc);
// Frames that other processes finished drawing into our window (each
// ReleaseDC of a DC they got for it), since the window was made.
uint64_t ForeignFramesDrawn(HWND hwnd);
}  // namespace winapi

// Shows again on its canvas the last picture another process drew into the
// window (stretched to the window when it was drawn at another size), for a
// window that leaves its painting to that process; FALSE when no process
// draws into it.
BOOL ShowForeignPicture(HWND hwnd);
