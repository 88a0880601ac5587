#include "SkinFixture.h"

#include <cstdlib>
#include <string>

#include "TestSandbox.h"

std::vector<Posted>* SkinFixture::s_posted = nullptr;

namespace {
// Each run of the tests has a window folder of its own: the clipboard lives
// there headless, and tests run side by side must not paste each other's text.
const bool kOwnFolder = std::getenv("KAVREL_WINAPI_DIR") == nullptr && !ProcessSandbox().empty();
}  // namespace

namespace {
LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_USER && SkinFixture::s_posted) SkinFixture::s_posted->push_back({message, wParam, lParam});
  return DefWindowProcA(hwnd, message, wParam, lParam);
}
}  // namespace

HWND SkinFixture::CreateRecordingWindow(DWORD style, HWND parent) {
  static bool registered = [] {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "SkinRecordingWnd";
    return RegisterClassA(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  return CreateWindowExA(0, "SkinRecordingWnd", "", style, 100, 100, 200, 200, parent, 0, 0, nullptr);
}

void SkinFixture::SetUp() {
  s_posted = &posted_;
  // As the client names the files: Windows separators, its own letter case.
  skin_ = OpenSkinA("Skin\\MainUI\\Kavrel.dui", "Skin\\MainUI\\Default.skn", 0, 0, 0);
  ASSERT_NE(skin_, nullptr) << DUIGetLastError();
  hwnd_ = CreateRecordingWindow();
  ASSERT_NE(hwnd_, 0u);
  form_ = Skin_AttachForm("Sample", hwnd_);
  ASSERT_NE(form_, nullptr);
  ShowWindow(hwnd_, SW_SHOW);
  CSkinTestDriver::Pump();
  posted_.clear();
}

void SkinFixture::TearDown() {
  if (hwnd_) DestroyWindow(hwnd_);
  CSkinTestDriver::Pump();
  FreeSkin();
  s_posted = nullptr;
}

std::vector<Posted> SkinFixture::Of(UINT message) const {
  std::vector<Posted> out;
  for (const auto& p : posted_) {
    if (p.message == message) out.push_back(p);
  }
  return out;
}
