// A real X input method on a test's X server: Debian's uim-xim with its
// pinyin engine, started with settings of its own so that it needs no
// person to set it up. Pinyin is switched on and off with kToggleKey (it
// starts off); letters typed then compose a syllable, whose first candidate
// Return commits, a digit commits that candidate and Escape throws the
// composition away. Programs find it through XMODIFIERS=@im=uim.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

class InputMethodServer {
 public:
  // The key that switches pinyin on and off, as xdotool names it.
  static constexpr const char* kToggleKey = "ctrl+space";
  // What XMODIFIERS says for a program to use this server.
  static constexpr const char* kModifiers = "@im=uim";

  static bool Installed();
  // The server's settings and locales live under `folder`.
  explicit InputMethodServer(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ~InputMethodServer() { Stop(); }
  InputMethodServer(const InputMethodServer&) = delete;
  InputMethodServer& operator=(const InputMethodServer&) = delete;

  // Starts the server on the display named (":N") and waits up to 20 s
  // for it to answer a program there the way Xlib asks before it connects.
  bool Start(const std::string& display);
  // Ends the server and waits up to 20 s for its display to see it gone.
  void Stop();
  // What the server wrote, for the messages of a failed test.
  std::string Output() const;

 private:
  std::filesystem::path folder_;
  std::string display_;
  pid_t pid_ = -1;
};

// XMODIFIERS names `modifiers` for the scope's life and then what it named
// before (or nothing). Programs started in the scope, and this process's
// next connection to a display, look for that input method.
class InputMethodNamed {
 public:
  explicit InputMethodNamed(const std::string& modifiers = InputMethodServer::kModifiers);
  ~InputMethodNamed();
  InputMethodNamed(const InputMethodNamed&) = delete;
  InputMethodNamed& operator=(const InputMethodNamed&) = delete;

 private:
  bool had_ = false;
  std::string before_;
};
