// Mouse and keyboard input as the display side delivers it (the X11 window
// of a canvas, or a test). Each call updates the cursor and key states and
// posts the message to the window that receives it, as the platform does:
// mouse input goes to the capture window or the window under the point,
// double clicks are made from two presses for classes with CS_DBLCLKS, and
// windows tracked with TrackMouseEvent get WM_MOUSEHOVER and WM_MOUSELEAVE.
#pragma once

#include "winapi/wintypes.h"

// msg: WM_MOUSEMOVE or a button message (WM_LBUTTONDOWN ... WM_MBUTTONUP);
// the point is in screen coordinates. Returns the window that received it.
HWND InjectMouseInput(UINT msg, int screenX, int screenY);
// msg: WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or WM_SYSKEYUP, to the focus
// window (or the active window when nothing has the focus).
HWND InjectKeyInput(UINT msg, int vk);
// A key press as the display translated it under the user's keyboard layout:
// `utf8Text` (may be empty) is what TranslateMessage turns into WM_CHAR, one
// message per GBK byte. A character no key makes comes with vk VK_PACKET.
HWND InjectKeyInput(UINT msg, int vk, const char* utf8Text);
// The same to a window given, for a test that queues input for a window
// before the focus reaches it. Returns FALSE when the window is gone.
BOOL PostKeyInput(HWND target, UINT msg, int vk, const char* utf8Text);
// Text an input method composed (UTF-8), to the focus window as WM_IME_CHAR,
// one message per character.
HWND InjectImeText(const char* utf8Text);
