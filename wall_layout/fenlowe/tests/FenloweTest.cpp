/*
 * Gives each test a visible 800 x 800 owner window holding a 4 x 4 layout, and logs the
 * notifications that reach the owner. The log and the replies are static because the window
 * procedure runs without a test object, so SetUp has to reset them.
 */
#include "FenloweApi.h"

std::vector<FenloweTest::Seen> FenloweTest::seen;
LRESULT FenloweTest::openReply = 0;
LRESULT FenloweTest::closeReply = 0;

LRESULT FenloweTest::RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Messages 0x401 to 0x4FF are logged and answered here, and do not reach the default procedure.
  if (msg >= 0x401 && msg < 0x500) {
    seen.push_back({msg, lParam});
    if (msg == WM_LAYOUT_CRUISE_OPEN) return openReply;
    return msg == WM_LAYOUT_CRUISE_CLOSE ? closeReply : 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void FenloweTest::SetUp() {
  openReply = closeReply = 0;
  WNDCLASSA wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "FenloweRecordingOwner";
  RegisterClassA(&wc);
  owner = CreateWindowExA(0, "FenloweRecordingOwner", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 800, 800, 0, 0, 0, 0);
  RECT r{0, 0, 800, 800};
  h = a.CreateHandle(owner, false, &r);
  ASSERT_NE(h, nullptr);
  wnd = a.GetHwnd(h);
  ShowWindow(wnd, SW_SHOW);
  a.PreSplitWnd(h);
  a.SetGrid(h, 4, 4);
  PumpMessages();
  // Cleared after pumping, so that messages posted during setup are not counted in the test.
  seen.clear();
}

void FenloweTest::TearDown() {
  a.DestroyHandle(&h);
  DestroyWindow(owner);
  PumpMessages();
}

std::vector<UINT> FenloweTest::Messages() const {
  std::vector<UINT> out;
  for (const Seen& s : seen) out.push_back(s.msg);
  return out;
}
