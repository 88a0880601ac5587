// Live cells sent to a video-wall window through the wall plug-in's binding
// (the test stand-in of the plug-in, which always picks wall window 12 of
// wall 3 on 10.9.8.7:6000).
#include "LivePageFixture.h"
#include "core/TvwallManage.h"
#include "winapi/module.h"

namespace {

const char kPluginLib[] = "TvwallTestPlugin.dll";

std::string PluginCalls() {
  HMODULE module = LoadLibraryA(kPluginLib);
  auto calls = reinterpret_cast<const char* (*)(int)>(GetProcAddress(module, "TvwallTestPlugin_Calls"));
  std::string text = calls != nullptr ? calls(1) : "no plug-in";
  FreeLibrary(module);
  return text;
}

using PlayRealWallTest = PlayRealMainWndTest;

TEST_F(PlayRealWallTest, TheBarCodesGoThroughTheBindingAndAWallWindowShowsOneCell) {
  ASSERT_NE(CTvwallManage::GetInstance()->BindPlugin(kPluginLib), nullptr);
  PluginCalls();
  page.SetCellTaskInfo(1, Camera("wall-1"));
  page.SetCellTaskInfo(3, Camera("wall-3"));
  page.SendMessage(WM_LIVE_BAR_COMMAND, 23, 1);
  EXPECT_EQ(PluginCalls(), "SetText wall-1\nShowWndUI " + std::to_string(host->GetSafeHwnd()) + " 800x600\n");
  EXPECT_EQ(page.WallCellOf(12), 1);
  // Cell 3 onto the same wall window takes it over.
  page.SendMessage(WM_LIVE_BAR_COMMAND, 23, 3);
  PluginCalls();
  EXPECT_EQ(page.WallCellOf(12), 3);
  page.SendMessage(WM_LIVE_BAR_COMMAND, 24, 3);
  EXPECT_EQ(PluginCalls(), "StopRealPlay 10.9.8.7:6000 3 12\n");
  EXPECT_EQ(page.WallCellOf(12), -1);
}

}  // namespace
