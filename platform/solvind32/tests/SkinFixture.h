// A top-level window with the sample form, recording what the form posts.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "solvind32/CSkinTestDriver.h"
#include "solvind32/Solvind32.h"

struct Posted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class SkinFixture : public ::testing::Test {
 public:
  static std::vector<Posted>* s_posted;

 protected:
  void SetUp() override;
  void TearDown() override;
  CSkinCtrl* Ctrl(const char* name) { return SkinForm_FindControl(form_, SKIN_FIND_CONTROL, name, true); }
  // The notifications of one kind, in order.
  std::vector<Posted> Of(UINT message) const;
  static HWND CreateRecordingWindow(DWORD style = WS_POPUP, HWND parent = 0);

  std::vector<Posted> posted_;
  CSkin* skin_ = nullptr;
  HWND hwnd_ = 0;
  CSkinForm* form_ = nullptr;
};
