/*
 * Takes pictures of windows and of the X screen, and reads pixels or areas back for checks. Window
 * pixels come from the window layer's canvas, PNG files are read through Gdiplus or ImageMagick,
 * and the two screen readers open their own X connection and close it before they return. Nothing
 * is kept between calls.
 */
#include "Screenshots.h"

#include <cstdio>
#include <filesystem>

#include "XdoTool.h"
#include "winapi/Canvas.h"
#include "winapi/gdiplus.h"

// Xlib comes last (its macros).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

std::string ArtifactPath(const std::string& name) {
  std::filesystem::create_directories(KAVREL_TEST_ARTIFACTS);
  return std::string(KAVREL_TEST_ARTIFACTS) + "/" + name;
}

void PaintWithChildren(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
  EnumChildWindows(
      hwnd,
      [](HWND child, LPARAM) -> BOOL {
        InvalidateRect(child, nullptr, FALSE);
        UpdateWindow(child);
        // TRUE keeps the enumeration going; FALSE would end it after this child.
        return TRUE;
      },
      0);
}

bool SaveWindowShot(HWND hwnd, const std::string& path, const std::function<void()>& pump) {
  if (pump) {
    // What is already queued is handled first, since it may still change the windows; the second
    // pump handles what the redraw queued. Without a pump the canvas is saved as it stands.
    pump();
    RedrawWindow(hwnd, nullptr, 0, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pump();
  }
  return SaveWindowPng(hwnd, path.c_str()) != FALSE;
}

bool ScreenShot(const std::string& path) { return RunProgram("import", {"-window", "root", path}); }

COLORREF PngPixel(const std::string& path, int x, int y) {
  std::wstring wide(path.begin(), path.end());
  Gdiplus::Bitmap shot(wide.c_str());
  Gdiplus::Color c;
  if (shot.GetLastStatus() != Gdiplus::Ok || shot.GetPixel(x, y, &c) != Gdiplus::Ok) return CLR_INVALID;
  return c.ToCOLORREF();
}

std::string PngRgb(const std::string& path, int x, int y, int w, int h) {
  char command[1024];
  // With w 10, h 4, x 20 and y 30 the crop reads 10x4+20+30, and the result holds 10 * 4 * 3 = 120
  // bytes.
  std::snprintf(command, sizeof command, "convert '%s' -crop %dx%d+%d+%d +repage -depth 8 rgb:-", path.c_str(), w, h,
                x, y);
  return RunTool(command);
}

COLORREF WindowPixel(HWND hwnd, int x, int y) {
  HDC dc = GetDC(hwnd);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(hwnd, dc);
  return c;
}

ScreenImage ReadScreen(const std::string& display) {
  ScreenImage screen;
  Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) return screen;
  const Window root = DefaultRootWindow(dpy);
  XWindowAttributes attributes;
  XGetWindowAttributes(dpy, root, &attributes);
  XImage* image = XGetImage(dpy, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image != nullptr) {
    screen.width = attributes.width;
    screen.height = attributes.height;
    screen.rgb.resize(static_cast<size_t>(screen.width) * screen.height);
    for (int y = 0; y < screen.height; ++y) {
      for (int x = 0; x < screen.width; ++x) {
        // Rows follow one another, as At() expects: at width 100, pixel (5, 2) has index 2 * 100 +
        // 5 = 205. The mask drops whatever lies above the 24 colour bits.
        screen.rgb[static_cast<size_t>(y) * screen.width + x] =
            static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
      }
    }
    XDestroyImage(image);
  }
  XCloseDisplay(dpy);
  return screen;
}

uint32_t ScreenPixel(const std::string& display, int x, int y) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) return 0;
  uint32_t rgb = 0;
  if (XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), x, y, 1, 1, AllPlanes, ZPixmap)) {
    rgb = static_cast<uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
  }
  XCloseDisplay(dpy);
  return rgb;
}
