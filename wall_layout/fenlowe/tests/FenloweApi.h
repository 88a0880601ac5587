// The earlier library loaded by name as its callers load it, with the
// functions these tests call bound by GetProcAddress.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Ambrevo.h"
#include "winapi/windows.h"

// Mouse and message helpers of the engine's test support.
void PumpMessages();
// Callers give x and y relative to wnd itself: the cruise tests press a close box at (width - 10,
// 10).
void PostMouse(HWND wnd, UINT msg, int x, int y);
// Both ends are relative to where wnd stands when the drag starts, so (50, 10) to (150, 10) on a
// caption moves the window 100 pixels.
void Drag(HWND wnd, int x0, int y0, int x1, int y1);
void Click(HWND wnd, int x, int y);
void SaveArtifact(HWND hwnd, const std::string& name);
uint32_t PixelAt(HWND hwnd, int x, int y);

// Each pointer takes its type from the declaration in the library's header, so calls through the
// table are type-checked like direct ones while the address comes from the module at run time. A
// new member also needs its own Bind in Load, or it stays null.
struct FenloweApi {
  // 0 until LoadLibraryA succeeds; Get reads this as the sign that loading is still due.
  HMODULE module = 0;
  decltype(&::Layout_CreateHandle) CreateHandle = nullptr;
  decltype(&::Layout_DestroyHandle) DestroyHandle = nullptr;
  decltype(&::Layout_GetHwnd) GetHwnd = nullptr;
  decltype(&::Layout_PreSplitWnd) PreSplitWnd = nullptr;
  decltype(&::Layout_SetGrid) SetGrid = nullptr;
  decltype(&::Layout_SplitWnd) SplitWnd = nullptr;
  decltype(&::Layout_GetSplitInfo) GetSplitInfo = nullptr;
  decltype(&::Layout_SetLayout) SetLayout = nullptr;
  decltype(&::Layout_GetLayout) GetLayout = nullptr;
  decltype(&::Layout_GetWndByPos) GetWndByPos = nullptr;
  decltype(&::Layout_SetOperMode) SetOperMode = nullptr;
  decltype(&::Layout_OpenWnd) OpenWnd = nullptr;
  decltype(&::Layout_SwapWnd) SwapWnd = nullptr;
  decltype(&::Layout_BindWndID) BindWndID = nullptr;
  decltype(&::Layout_GetWndBindID) GetWndBindID = nullptr;
  decltype(&::Layout_SetWndState) SetWndState = nullptr;
  decltype(&::Layout_GetWndState) GetWndState = nullptr;
  decltype(&::Layout_SetWndAlarmKeywords) SetWndAlarmKeywords = nullptr;
  decltype(&::Layout_GetWndAlarmKeywords) GetWndAlarmKeywords = nullptr;
  decltype(&::Layout_GetLayoutWnd) GetLayoutWnd = nullptr;
  decltype(&::Layout_SetWndPos) SetWndPos = nullptr;
  decltype(&::Layout_GetWndPos) GetWndPos = nullptr;
  decltype(&::Layout_SetPlayState) SetPlayState = nullptr;
  decltype(&::Layout_GetPlaySpeed) GetPlaySpeed = nullptr;
  decltype(&::Layout_SetCurSelWnd) SetCurSelWnd = nullptr;
  decltype(&::Layout_GetCruiseWnd) GetCruiseWnd = nullptr;
  decltype(&::Layout_SetCruiseWndList) SetCruiseWndList = nullptr;
  decltype(&::Layout_GetCruiseWndList) GetCruiseWndList = nullptr;
  decltype(&::Layout_AddCruiseWnd) AddCruiseWnd = nullptr;
  decltype(&::Layout_SetCruiseWndState) SetCruiseWndState = nullptr;
  decltype(&::Layout_GetCruiseWndState) GetCruiseWndState = nullptr;
  decltype(&::Layout_GetCruiseWndBindID) GetCruiseWndBindID = nullptr;
  decltype(&::Layout_GetCruiseWndPlaySpeed) GetCruiseWndPlaySpeed = nullptr;
  decltype(&::Layout_IsSpliceWnd) IsSpliceWnd = nullptr;
  decltype(&::Layout_GetSpliceWnd) GetSpliceWnd = nullptr;
  decltype(&::Layout_GetWndPosForFloat) GetWndPosForFloat = nullptr;
  decltype(&::Layout_GetSwapWnd) GetSwapWnd = nullptr;
  decltype(&::Layout_CyclePlan) CyclePlan = nullptr;
  decltype(&::Layout_GetCyclePlan) GetCyclePlan = nullptr;
  decltype(&::Layout_ClearSelWndList) ClearSelWndList = nullptr;

  // One table for the whole test process: the static is built on the first call and handed out by
  // reference, and the module stays loaded between tests.
  static FenloweApi& Get() {
    static FenloweApi api;
    // A library that cannot be loaded leaves module at 0, so the next call tries again. A name
    // that cannot be bound fails the expectation in the call that loaded the module.
    if (api.module == 0) {
      EXPECT_TRUE(api.Load());
    }
    return api;
  }

 private:
  // F is deduced from the member passed in, so the cast gives the address exactly the signature
  // that member was declared with.
  template <typename F>
  bool Bind(F& fn, const char* name) {
    fn = reinterpret_cast<F>(GetProcAddress(module, name));
    return fn != nullptr;
  }
  // module has to be set before the first Bind, which looks its name up there.
  bool Load() {
    module = LoadLibraryA("Fenlowe.dll");
    if (module == 0) return false;
    // The chain stops at the first name that is not found, and the pointers after it keep their
    // nullptr. Names such as _Layout_AddCruiseWnd@12 are the 32-bit stdcall spelling, where the
    // number counts the bytes of the arguments: three of 4 bytes make 12, the four of
    // Layout_GetWndPosForFloat make 16.
    return Bind(CreateHandle, "Layout_CreateHandle") && Bind(DestroyHandle, "Layout_DestroyHandle") &&
           Bind(GetHwnd, "Layout_GetHwnd") && Bind(PreSplitWnd, "Layout_PreSplitWnd") &&
           Bind(SetGrid, "Layout_SetGrid") && Bind(SplitWnd, "Layout_SplitWnd") &&
           Bind(GetSplitInfo, "Layout_GetSplitInfo") && Bind(SetLayout, "Layout_SetLayout") &&
           Bind(GetLayout, "Layout_GetLayout") && Bind(GetWndByPos, "Layout_GetWndByPos") &&
           Bind(SetOperMode, "Layout_SetOperMode") && Bind(OpenWnd, "Layout_OpenWnd") &&
           Bind(SwapWnd, "Layout_SwapWnd") && Bind(BindWndID, "Layout_BindWndID") &&
           Bind(GetWndBindID, "Layout_GetWndBindID") && Bind(SetWndState, "Layout_SetWndState") &&
           Bind(GetWndState, "Layout_GetWndState") &&
           Bind(SetWndAlarmKeywords, "_Layout_SetWndAlarmKeywords@12") &&
           Bind(GetWndAlarmKeywords, "_Layout_GetWndAlarmKeywords@12") &&
           Bind(GetLayoutWnd, "Layout_GetLayoutWnd") && Bind(SetWndPos, "Layout_SetWndPos") &&
           Bind(GetWndPos, "Layout_GetWndPos") && Bind(SetPlayState, "Layout_SetPlayState") &&
           Bind(GetPlaySpeed, "Layout_GetPlaySpeed") && Bind(SetCurSelWnd, "Layout_SetCurSelWnd") &&
           Bind(GetCruiseWnd, "Layout_GetCruiseWnd") && Bind(SetCruiseWndList, "Layout_SetCruiseWndList") &&
           Bind(GetCruiseWndList, "Layout_GetCruiseWndList") && Bind(AddCruiseWnd, "_Layout_AddCruiseWnd@12") &&
           Bind(SetCruiseWndState, "Layout_SetCruiseWndState") &&
           Bind(GetCruiseWndState, "Layout_GetCruiseWndState") &&
           Bind(GetCruiseWndBindID, "Layout_GetCruiseWndBindID") &&
           Bind(GetCruiseWndPlaySpeed, "Layout_GetCruiseWndPlaySpeed") &&
           Bind(IsSpliceWnd, "Layout_IsSpliceWnd") && Bind(GetSpliceWnd, "Layout_GetSpliceWnd") &&
           Bind(GetWndPosForFloat, "_Layout_GetWndPosForFloat@16") && Bind(GetSwapWnd, "Layout_GetSwapWnd") &&
           Bind(CyclePlan, "Layout_CyclePlan") && Bind(GetCyclePlan, "Layout_GetCyclePlan") &&
           Bind(ClearSelWndList, "Layout_ClearSelWndList");
  }
};

// A 4 x 4 layout of 800 x 800 over an owner window that records every
// notification it receives (message and lParam) and answers 0.
class FenloweTest : public ::testing::Test {
 protected:
  // wParam is not kept, so checks of a payload go through lParam.
  struct Seen {
    UINT msg;
    LPARAM lParam;
  };

  void SetUp() override;
  void TearDown() override;
  // Tests compare this list as a whole, so one notification too many or out of order fails them.
  std::vector<UINT> Messages() const;

  // Static because RecordingProc is a static function with no fixture object to write to. Tests
  // clear it just before the action they look at.
  static std::vector<Seen> seen;
  // Tests set these replies to -1 to refuse the opening or closing of a floating window, and to 0
  // to accept it. RecordingProc has no object either, hence static.
  static LRESULT openReply;   // the owner's answer to WM_LAYOUT_CRUISE_OPEN
  static LRESULT closeReply;  // and to WM_LAYOUT_CRUISE_CLOSE
  // Bound while the fixture is constructed, so the library is already loaded when SetUp runs.
  FenloweApi& a = FenloweApi::Get();
  // owner receives the notifications and is the window whose pixels are probed; wnd is the layout
  // window that takes the mouse; h is what the library's functions are called with.
  HWND owner = 0;
  HWND wnd = 0;
  LayoutHandle h = nullptr;

 private:
  static LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
};
