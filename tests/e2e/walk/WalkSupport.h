// What the operator's walk shares: one client of the local platform for a
// whole program, started from a launch link on a private X server as large
// as the screens the client's windows are made for, and driven only by the
// pointer and the keyboard. Places are given in the client's main window
// (its skin form); what a case judges is the screen, the platform's
// journal, the worker's command log and the files the client writes.
//
// With KAVREL_WALK_SECOND_DISPLAY=1 in the environment, a second X server
// runs a second client of the same user on the same platform (four live
// cells) before the walk begins and until it ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KavrelSandbox.h"
#include "PlatformProcess.h"
#include "ScreenCells.h"
#include "Screenshots.h"
#include "XdoTool.h"

namespace walk {

inline constexpr char kTitle[] = "平台播放器";
// What the client promises to show within: a window, a page, a picture.
inline constexpr int kLimitMs = 30000;
// The yellow bar of a cell's test pattern is larger than this.
inline constexpr int kBarPixels = 3000;

struct Place {
  int x, y;
};
struct Area {
  int left, top, right, bottom;
};

// Places of the main window's header and pane, from its skin form.
inline constexpr Place kLiveTab{350, 28}, kPlaybackTab{460, 28}, kMenuButton{895, 28}, kCloseButton{997, 28};
// The title bars' colour.
inline constexpr uint32_t kTitleBlue = 0x0F4C81;
inline constexpr Place kCameraTab{845, 74}, kPictureTab{963, 74};

// A place of a dialog of `width` x `height` that the client centres over
// its main window.
constexpr Place InDialog(int width, int height, Place p) {
  return Place{(1024 - width) / 2 + p.x, (680 - height) / 2 + p.y};
}

class Walk {
 public:
  struct Options {
    std::string link;        // the launch link of the platform that starts the client
    std::string screen = "1920x1080x24";
    // The title of the window the link opens, where places are given;
    // empty for a window without a title on the screen (the first large
    // window shown is taken).
    std::string title = kTitle;
  };
  // The walk of this program, begun by the first case's suite.
  static Walk& Get();
  static void Begin(const Options& options);
  static void End();

  // The link's window (the client's main window) on the screen; false
  // when it is not mapped.
  bool Origin(int& x, int& y) const;
  // Where the window titled `title` stands (the link's window when empty).
  bool OriginOf(const std::string& title, int& x, int& y) const;
  // Whether a window titled `title` is mapped; waits until it is (or is not).
  bool Mapped(const std::string& title) const;
  bool WaitMapped(const std::string& title, bool mapped = true, int limitMs = kLimitMs) const;
  // Whether a dialog of `width` x `height` centred over the main window
  // shows its title bar; waits until it does (or does not).
  bool DialogShown(const ScreenCells& s, int width, int height) const;
  bool WaitDialog(int width, int height, bool shown = true, int limitMs = kLimitMs) const;
  // Pointer and keyboard, at places of the link's window (or of the
  // window titled `title`).
  bool MoveTo(Place p, const std::string& title = {});
  bool Click(Place p, const std::string& button = "1", const std::string& title = {});
  bool DoubleClick(Place p, const std::string& title = {});
  bool Drag(Place from, Place to, const std::string& title = {});
  bool Key(const std::vector<std::string>& keys);
  bool Type(const std::string& text);
  // The same at a point of the screen.
  bool MoveToScreen(int x, int y);
  bool ClickScreen(int x, int y, const std::string& button = "1");

  ScreenCells Screen() const { return ScreenCells::Read(display_); }
  // The colour of a place of the main window on a screen read.
  uint32_t At(const ScreenCells& s, Place p) const;
  // Pixels of an area of the main window that pass `test`.
  int Count(const ScreenCells& s, const Area& a, const std::function<bool(uint32_t)>& test) const;
  // Waits (elapsed time) until `done` holds for a fresh read of the screen.
  bool WaitScreen(const std::function<bool(const ScreenCells&)>& done, ScreenCells* last = nullptr,
                  int limitMs = kLimitMs) const;
  bool WaitFor(const std::function<bool()>& done, int limitMs = kLimitMs) const { return box_.WaitFor(done, limitMs); }
  // Lets `ms` of elapsed time pass (a person waiting for a picture to move).
  void Pause(int ms) const { box_.WaitFor([] { return false; }, ms); }
  // The whole screen as artifacts/walk_<name>.png.
  void Shot(const std::string& name) const;

  // What reached the stand-ins and the worker since a mark taken before.
  size_t JournalMark() const { return platform_.Journal().size(); }
  std::string JournalSince(size_t mark) const;
  size_t WorkerMark() const { return box_.WorkerLog().size(); }
  std::string WorkerSince(size_t mark) const;
  std::string ClientLog() const { return box_.LogOf("client"); }
  // The client's picture and clip folders, and the files of one kind there.
  std::filesystem::path Pictures() const { return box_.Root() / "pictures"; }
  std::filesystem::path Clips() const { return box_.Root() / "clips"; }
  // Where the stand-in download and analysis tools note that they started.
  std::filesystem::path ToolLog() const { return box_.Root() / "tool.log"; }
  static std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder, const std::string& extension);

  // The client opened again from the program's link after a case ended it.
  bool Reopen();
  pid_t Client() const { return client_; }
  bool Running() const { return KavrelSandbox::IsAlive(client_); }
  // Opens another launch link of the platform.
  pid_t Open(const std::string& link, const std::string& name);

  const std::string& Display() const { return display_; }
  KavrelSandbox& Box() { return box_; }
  PlatformProcess& Platform() { return platform_; }
  const Options& Opened() const { return options_; }

 private:
  Walk();
  ~Walk();
  bool Start(const Options& options);
  bool StartSecondDisplay();
  void Stop();
  void KeepLogsOfAFailure();
  bool Xdo(const XdoArgs& args);

  struct Servers;
  std::unique_ptr<Servers> x_;
  std::string display_;
  KavrelSandbox box_;
  PlatformProcess platform_{box_};
  Options options_;
  pid_t client_ = -1, second_ = -1;
  int pointerX_ = -1, pointerY_ = -1;
};

// The fixture of a walk program's cases: the program's walk started once
// for all of them; each case begins with the client running.
class WalkCase : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { Walk::End(); }
  void SetUp() override;
  void TearDown() override;
  Walk& w() { return Walk::Get(); }
};

// Pixels of a colour, with a tolerance per channel.
bool Near(uint32_t a, uint32_t b, int tolerance = 12);
bool Yellow(uint32_t rgb);
bool Dark(uint32_t rgb);
int Sum(const std::array<int, 4>& counts);
// Four pictures playing, one in each quarter of the grid.
bool FourPlaying(const ScreenCells& s);

}  // namespace walk
