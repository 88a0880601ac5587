// A library that carries its own copy of the window layer, as a plug-in with
// its own dialog does: the window it makes is one of that copy's.
#include "winapi/exports.h"
#include "winapi/windows.h"

KAVREL_API int SecondLayer_MakeWindow() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "SecondLayerWindow";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "SecondLayerWindow", "second layer", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr) != 0;
}
