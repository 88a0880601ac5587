// One running client per session: a launch on another X display opens a
// client of its own there, and a launch on a display with a client hands its
// line to that client, not to the client of another display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "KavrelSandbox.h"
#include "XdoTool.h"

// The tests' X server (Xlib comes last).
#include "XServer.h"

namespace {

constexpr size_t npos = std::string::npos;
constexpr char kTitle[] = "平台播放器";

std::string Line(const std::string& items) {
  return "QorKavrel://VersionTag:KETMO2.0;reqtype:PlayReal;jexloip:127.0.0.1;jexloport:9;" + items;
}

// Starts the client on the display, as a launch there would.
pid_t StartOn(KavrelSandbox& box, const XServer& x, const std::string& items, const std::string& name) {
  setenv("DISPLAY", x.Name().c_str(), 1);
  return box.Start(Line(items), name);
}

// Closes the client's main dialog on the display as a person does: its
// header's close button, at its place in the skin form.
bool CloseOn(const XServer& x) {
  int left = 0, top = 0;
  if (!MappedOrigin(x.Name(), kTitle, left, top)) return false;
  setenv("DISPLAY", x.Name().c_str(), 1);
  return Xdotool({"mousemove", "--sync", std::to_string(left + 997), std::to_string(top + 28), "click", "1"});
}

}  // namespace

TEST(KavrelSessionTest, EachDisplayRunsItsOwnClientAndALaterLaunchGoesToTheClientOfItsDisplay) {
  XServer one, two;
  ASSERT_TRUE(one.Start());
  ASSERT_TRUE(two.Start());
  KavrelSandbox box;
  const pid_t first = StartOn(box, one, "camlist:c1;", "first");
  ASSERT_TRUE(box.WaitForLog("first", "Show MainUiDlg Top"));
  const pid_t second = StartOn(box, two, "camlist:c2;", "second");
  ASSERT_TRUE(box.WaitForLog("second", "Show MainUiDlg Top"))
      << "the launch on the second display did not open a client there:\n" << box.LogOf("second");
  EXPECT_EQ(box.LogOf("second").find("SendReq cmdline"), npos);
  int left = 0, top = 0;
  EXPECT_TRUE(MappedOrigin(one.Name(), kTitle, left, top)) << "no client window on " << one.Name();
  EXPECT_TRUE(MappedOrigin(two.Name(), kTitle, left, top)) << "no client window on " << two.Name();

  const struct {
    const XServer& display;
    const char* items;
    const char* name;
    const char* target;  // the client that carries the line out
    const char* other;
  } laters[] = {
      {one, "camlist:c3;", "later1", "first", "second"},
      {two, "camlist:c4;", "later2", "second", "first"},
  };
  for (const auto& l : laters) {
    const pid_t later = StartOn(box, l.display, l.items, l.name);
    EXPECT_EQ(box.WaitExit(later, 20000), 0) << l.name;
    EXPECT_NE(box.LogOf(l.name).find("SendReq cmdline"), npos) << l.name;
    EXPECT_EQ(box.LogOf(l.name).find("OnCreate Begin"), npos) << l.name << " opened a window of its own";
    EXPECT_TRUE(box.WaitForLog(l.target, std::string(l.items) + "]")) << l.name << " did not reach " << l.target;
  }
  for (const auto& l : laters) {
    EXPECT_EQ(box.LogOf(l.other).find(l.items), npos) << l.other << " got the line launched on the other display";
  }
  EXPECT_EQ(box.LogOf("first").find("camlist:c2;"), npos);

  ASSERT_TRUE(CloseOn(one));
  EXPECT_EQ(box.WaitExit(first, 20000), 0);
  ASSERT_TRUE(CloseOn(two));
  EXPECT_EQ(box.WaitExit(second, 20000), 0);
  unsetenv("DISPLAY");
}
