// The preset editor on a real X server: names typed with xdotool's keyboard
// stop at twelve characters, also on a second round of typing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LiveTestSupport.h"
#include "ModalSteps.h"
#include "XServer.h"
#include "XdoTool.h"
#include "codepage/codepage.h"
#include "live/CPresetWnd.h"

namespace {

std::string NameShown(HWND editor) { return codepage::GbkToUtf8(CSkinTestDriver(editor).Text("EDTPresetName")); }

TEST(XvfbPresetEditorTest, TypedNamesStopAtTwelveCharacters) {
  if (!XServer::Installed()) GTEST_SKIP() << "no Xvfb";
  XServer x;
  ASSERT_TRUE(x.Start());
  setenv("DISPLAY", x.Name().c_str(), 1);
  OpenLiveSkin();
  {
    CTestPage host;
    ASSERT_TRUE(host.CreatePage(40, 40, 400, 300));
    PRESET_EDIT_INFO info;
    for (int number : {1, 2}) {
      CMS_PRESETINFO preset{};
      preset.num = number;
      info.presets.push_back(preset);
    }
    info.indexCode = "X11-ED";
    info.livePage = host.GetSafeHwnd();
    // Each round: the keys xdotool sends after a click into the name, and the
    // name the edit shows after them ("新预置点3" is proposed: 5 characters).
    const struct {
      std::vector<std::string> keys;
      std::string shown;
    } rounds[] = {
        {{"key", "End", "type", "--delay", "20", "abcdefghij"}, "新预置点3abcdefg"},
        {{"key", "BackSpace", "BackSpace", "type", "--delay", "20", "xyz"}, "新预置点3abcdexy"},
    };
    std::vector<std::string> seen;
    auto editor = [] { return FindFormWithControl("EDTPresetName"); };
    auto steps = std::make_shared<std::deque<std::function<bool()>>>();
    auto xdo = std::make_shared<pid_t>(-1);
    auto ticks = std::make_shared<int>(0);
    auto attempts = std::make_shared<int>(0);
    for (const auto& round : rounds) {
      steps->push_back([=, &seen] {
        if (!editor() || !XdotoolEnded(*xdo)) return false;
        // A click before the window is on the screen reaches nothing: try
        // again while the name is still the one before this round.
        const std::string before = seen.empty() ? "新预置点3" : seen.back();
        if (*xdo > 0 && (NameShown(editor()) != before || ++*attempts > 20)) return true;
        RECT r{};
        SkinCtrl_GetRect(CSkinTestDriver(editor()).Control("EDTPresetName"), &r);
        POINT pt{r.right - 4, (r.top + r.bottom) / 2};
        ::ClientToScreen(editor(), &pt);
        std::vector<std::string> args{"mousemove", std::to_string(pt.x), std::to_string(pt.y), "click", "1"};
        args.insert(args.end(), round.keys.begin(), round.keys.end());
        // Started without waiting: the modal loop keeps running while the
        // window answers the input.
        *xdo = StartXdotool(args);
        return false;
      });
      steps->push_back([=, &seen] {
        if (!XdotoolEnded(*xdo)) return false;
        if (NameShown(editor()) != round.shown && ++*ticks < 400) return false;
        *ticks = 0;
        *xdo = -1;
        seen.push_back(NameShown(editor()));
        return true;
      });
    }
    steps->push_back([=] {
      SaveArtifact(editor(), "ptz_preset_editor_x11");
      CSkinTestDriver(editor()).PostClick("BTNCancel");
      return true;
    });
    RunSteps(steps);
    CPresetWnd wnd(info);
    EXPECT_EQ(wnd.Run(), 2);
    EXPECT_TRUE(steps->empty());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], rounds[0].shown);
    EXPECT_EQ(seen[1], rounds[1].shown);
    host.DestroyWindow();
    PumpAfx();
  }
  unsetenv("DISPLAY");
}

}  // namespace
