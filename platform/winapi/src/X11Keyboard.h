// Keys of the X11 display as key messages with the characters they make
// under the user's layout, and the text of an X input method (XIM) when
// one runs.
#pragma once

#include <X11/Xlib.h>

namespace winapi {

// Opens the display's input method; without one keys are still translated.
void X11KeyboardOpen(Display* dpy);
// An input context for a new X11 window; adds the events the method needs.
void X11KeyboardAttach(Display* dpy, Window win, long eventMask);
void X11KeyboardDetach(Window win);
// The connection broke: contexts and method are let go without Xlib calls.
void X11KeyboardForgetAll();
// Passes a key press or release on as WM_KEYDOWN/WM_KEYUP (and the
// characters as text for TranslateMessage), or composed text as WM_IME_CHAR.
void X11KeyboardDeliver(XKeyEvent& key);

}  // namespace winapi
