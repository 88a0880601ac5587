// xdotool drives the X server's pointer and keyboard as a person would. A
// command is built from the steps in `xdo` and run in one of three ways:
// awaited, for windows that the display's own thread serves; awaited while
// this thread keeps serving its windows, which answer the input while the
// tool waits for them; or started and left to run inside a modal loop.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using XdoArgs = std::vector<std::string>;

// Runs a program with the arguments and waits for it; true when it
// succeeded. No shell is involved, so the texts go through unchanged.
bool RunProgram(const std::string& program, const std::vector<std::string>& args);
// Runs a shell command line and returns what it printed.
std::string RunTool(const std::string& commandLine);

bool XdotoolInstalled();
// Runs xdotool on the display of DISPLAY and waits for it.
bool Xdotool(const XdoArgs& args);
// Starts xdotool without waiting; its process id, or -1.
pid_t StartXdotool(const XdoArgs& args);
// True once a started xdotool has ended, also when a process watch of the
// program under test has reaped it already.
bool XdotoolEnded(pid_t pid);

// Handles this thread's messages until done() holds or limitMs pass.
using XdoPump = std::function<bool(const std::function<bool()>& done, uint32_t limitMs)>;
// Runs xdotool while `pump` serves this thread's windows; true when it
// ended well within limitMs.
bool XdotoolWhilePumping(const XdoArgs& args, const XdoPump& pump, uint32_t limitMs = 20000);

namespace xdo {

// The pointer moved to a screen point, waiting until it is there (a move
// to where the pointer already stands waits for ever).
XdoArgs MoveTo(int x, int y);
template <class Point>
XdoArgs MoveTo(const Point& pt) {
  return MoveTo(static_cast<int>(pt.x), static_cast<int>(pt.y));
}
// A click of `button` where the pointer stands; with repeat > 1, that many
// clicks `delayMs` apart (a double click is two).
XdoArgs Click(const std::string& button = "1", int repeat = 1, int delayMs = 80);
// A move to the point and a click there.
XdoArgs ClickAt(int x, int y, const std::string& button = "1");
template <class Point>
XdoArgs ClickAt(const Point& pt, const std::string& button = "1") {
  return ClickAt(static_cast<int>(pt.x), static_cast<int>(pt.y), button);
}
// A button pressed or released where the pointer stands.
XdoArgs Down(const std::string& button = "1");
XdoArgs Up(const std::string& button = "1");
// A press from one point and a release at another, passing `through`.
XdoArgs Drag(int x0, int y0, int x1, int y1, const std::vector<std::pair<int, int>>& through = {});
// Keys by their X names ("BackSpace", "ctrl+a"), `delayMs` apart when not 0.
XdoArgs Key(const std::vector<std::string>& keys, int delayMs = 0);
// A text typed key by key, `delayMs` apart when not 0.
XdoArgs Type(const std::string& text, int delayMs = 0);
// A pause of xdotool's own before its next step.
XdoArgs Sleep(double seconds);
// The steps one after the other, in one run of the tool.
XdoArgs Then(XdoArgs first, const XdoArgs& next);
template <class... More>
XdoArgs Then(XdoArgs first, const XdoArgs& next, const More&... more) {
  return Then(Then(std::move(first), next), more...);
}

}  // namespace xdo
