#include "X11Keyboard.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <clocale>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "winapi/Input.h"
#include "winapi/winuser.h"

namespace winapi {
namespace {

struct Keyboard {
  // Recursive: Xlib may report the method's end from inside a call made
  // under it.
  std::recursive_mutex mutex;
  XIM im = nullptr;
  std::unordered_map<Window, XIC> contexts;
};

Keyboard& State() {
  static auto* k = new Keyboard;
  return *k;
}

int VirtualKey(KeySym k) {
  if (k >= XK_a && k <= XK_z) return int('A' + (k - XK_a));
  if (k >= XK_A && k <= XK_Z) return int('A' + (k - XK_A));
  if (k >= XK_0 && k <= XK_9) return int('0' + (k - XK_0));
  if (k >= XK_KP_0 && k <= XK_KP_9) return int(VK_NUMPAD0 + (k - XK_KP_0));
  if (k >= XK_F1 && k <= XK_F12) return int(VK_F1 + (k - XK_F1));
  static const struct {
    KeySym sym;
    int vk;
  } table[] = {
      {XK_Return, VK_RETURN},      {XK_KP_Enter, VK_RETURN},     {XK_Escape, VK_ESCAPE},
      {XK_BackSpace, VK_BACK},     {XK_Tab, VK_TAB},             {XK_ISO_Left_Tab, VK_TAB},
      {XK_space, VK_SPACE},        {XK_Left, VK_LEFT},           {XK_Right, VK_RIGHT},
      {XK_Up, VK_UP},              {XK_Down, VK_DOWN},           {XK_Delete, VK_DELETE},
      {XK_Insert, VK_INSERT},      {XK_Home, VK_HOME},           {XK_End, VK_END},
      {XK_Prior, VK_PRIOR},        {XK_Next, VK_NEXT},           {XK_Shift_L, VK_SHIFT},
      {XK_Shift_R, VK_SHIFT},      {XK_Control_L, VK_CONTROL},   {XK_Control_R, VK_CONTROL},
      {XK_Alt_L, VK_MENU},         {XK_Alt_R, VK_MENU},          {XK_Caps_Lock, VK_CAPITAL},
      {XK_semicolon, VK_OEM_1},    {XK_equal, VK_OEM_PLUS},      {XK_comma, VK_OEM_COMMA},
      {XK_minus, VK_OEM_MINUS},    {XK_period, VK_OEM_PERIOD},   {XK_slash, VK_OEM_2},
      {XK_grave, VK_OEM_3},        {XK_bracketleft, VK_OEM_4},   {XK_backslash, VK_OEM_5},
      {XK_bracketright, VK_OEM_6}, {XK_apostrophe, VK_OEM_7},    {XK_KP_Multiply, VK_MULTIPLY},
      {XK_KP_Add, VK_ADD},         {XK_KP_Subtract, VK_SUBTRACT}, {XK_KP_Decimal, VK_DECIMAL},
      {XK_KP_Divide, VK_DIVIDE},
  };
  for (const auto& e : table) {
    if (e.sym == k) return e.vk;
  }
  return 0;
}

void AppendUtf8(std::string& out, unsigned long cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// Without an input method: the keysym the modifiers select, as a character
// (Latin-1 keysyms are their code points, 0x01xxxxxx ones are Unicode).
std::string TextOfKeysym(XKeyEvent& key, KeySym* sym) {
  char latin[32];
  XLookupString(&key, latin, sizeof latin, sym, nullptr);
  std::string text;
  KeySym k = *sym;
  if ((k >= 0x20 && k <= 0x7E) || (k >= 0xA0 && k <= 0xFF)) {
    AppendUtf8(text, k);
  } else if ((k & 0xFF000000ul) == 0x01000000ul) {
    AppendUtf8(text, k & 0x00FFFFFFul);
  } else if (k == XK_Return || k == XK_KP_Enter) {
    text = "\r";
  } else if (k == XK_BackSpace) {
    text = "\b";
  } else if (k == XK_Tab || k == XK_ISO_Left_Tab) {
    text = "\t";
  } else if (k == XK_Escape) {
    text = "\x1b";
  }
  return text;
}

std::string LookUp(XIC ic, XKeyEvent& key, KeySym* sym, Status* status) {
  if (ic == nullptr) {
    std::string text = TextOfKeysym(key, sym);
    *status = text.empty() ? XLookupKeySym : XLookupBoth;
    return text;
  }
  std::string buffer(64, '\0');
  int n = Xutf8LookupString(ic, &key, buffer.data(), int(buffer.size()), sym, status);
  if (*status == XBufferOverflow) {
    buffer.assign(size_t(n) + 1, '\0');
    n = Xutf8LookupString(ic, &key, buffer.data(), int(buffer.size()), sym, status);
  }
  buffer.resize(n > 0 ? size_t(n) : 0);
  return buffer;
}

// The method's server went away (Xlib saw its window go while filtering
// events): Xlib has freed the method and its contexts, which must not be
// used or destroyed any more. Keys are translated without them from now on.
void OnMethodDestroyed(XIM, XPointer, XPointer) {
  Keyboard& k = State();
  std::lock_guard<std::recursive_mutex> lock(k.mutex);
  k.contexts.clear();
  k.im = nullptr;
}

}  // namespace

void X11KeyboardOpen(Display* dpy) {
  Keyboard& k = State();
  std::lock_guard<std::recursive_mutex> lock(k.mutex);
  if (k.im) return;
  // Xlib names the process's locale to the input method, and a method
  // serves named locales only: a program still in "C" would find none. The
  // method's text is read as UTF-8 whatever the locale, so such a program
  // takes C.UTF-8 (which Xlib names en_US.UTF-8), as its log already does.
  const char* locale = std::setlocale(LC_CTYPE, nullptr);
  if (locale == nullptr || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
  XSetLocaleModifiers("");
  k.im = XOpenIM(dpy, nullptr, nullptr, nullptr);
  if (!k.im) return;
  XIMCallback destroyed{nullptr, OnMethodDestroyed};
  XSetIMValues(k.im, XNDestroyCallback, &destroyed, nullptr);
}

void X11KeyboardAttach(Display* dpy, Window win, long eventMask) {
  Keyboard& k = State();
  std::lock_guard<std::recursive_mutex> lock(k.mutex);
  if (!k.im) return;
  XIC ic = XCreateIC(k.im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, win, XNFocusWindow,
                     win, nullptr);
  if (!ic) return;
  long filter = 0;
  XGetICValues(ic, XNFilterEvents, &filter, nullptr);
  XSelectInput(dpy, win, eventMask | filter);
  XSetICFocus(ic);
  k.contexts[win] = ic;
}

void X11KeyboardDetach(Window win) {
  Keyboard& k = State();
  std::lock_guard<std::recursive_mutex> lock(k.mutex);
  auto it = k.contexts.find(win);
  if (it == k.contexts.end()) return;
  XIC ic = it->second;
  k.contexts.erase(it);
  XDestroyIC(ic);
}

void X11KeyboardForgetAll() {
  Keyboard& k = State();
  std::lock_guard<std::recursive_mutex> lock(k.mutex);
  k.contexts.clear();
  k.im = nullptr;
}

void X11KeyboardDeliver(XKeyEvent& key) {
  XIC ic = nullptr;
  {
    Keyboard& k = State();
    std::lock_guard<std::recursive_mutex> lock(k.mutex);
    auto it = k.contexts.find(key.window);
    if (it != k.contexts.end()) ic = it->second;
  }
  int vk = VirtualKey(XLookupKeysym(&key, 0));
  if (key.type == KeyRelease) {
    if (vk) InjectKeyInput(WM_KEYUP, vk);
    return;
  }
  KeySym sym = NoSymbol;
  Status status = XLookupNone;
  std::string text = LookUp(ic, key, &sym, &status);
  if (status == XLookupChars && key.keycode == 0) {
    // Committed by the input method, not made by a key.
    InjectImeText(text.c_str());
    return;
  }
  // With Ctrl a key is a command (hot keys, copy and paste), not text; Delete
  // makes no character either.
  if ((key.state & ControlMask) || text == "\x7f") text.clear();
  if (vk == 0 && text.empty()) return;
  if (vk == 0) vk = VK_PACKET;
  InjectKeyInput(WM_KEYDOWN, vk, text.c_str());
  // A character no key of the layout makes has no release of its own to follow.
  if (vk == VK_PACKET) InjectKeyInput(WM_KEYUP, vk);
}

}  // namespace winapi
