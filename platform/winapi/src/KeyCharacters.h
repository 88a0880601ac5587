// The characters key presses make. The display translates each press under
// the user's keyboard layout and leaves the text with the key message;
// TranslateMessage takes it up again. Keys that come without a text (input
// injected by a program) are translated with the US layout.
#pragma once

#include <string>

#include "winapi/wintypes.h"

namespace winapi {

// Keeps the GBK text of a WM_KEYDOWN of `vk` just posted to `target`.
void KeepKeyText(HWND target, int vk, std::string gbk);
// A WM_KEYDOWN was taken from the calling thread's queue: its kept text
// becomes the one TranslateMessage finds for it (a press passed on without
// translation takes its text along).
void KeyDownRetrieved(HWND target, int vk);
// The text of the key down the thread took last, when `target` and `vk` are
// that key's; taken out.
bool TakeKeyText(HWND target, int vk, std::string* gbk);
// The character of `vk` on the US layout, 0 for keys that make none.
char UsLayoutCharacter(int vk, bool shift, bool capsLock);

}  // namespace winapi
