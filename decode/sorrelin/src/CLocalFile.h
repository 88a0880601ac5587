// A player of one local recording file, kept by the local-file manager.
#pragma once

#include <string>

#include "CQorPlayer.h"

class CLocalFile : public CQorPlayer {
 public:
  explicit CLocalFile(int handle) : handle_(handle) {}
  ~CLocalFile() override;
  int Start(DB33_HWND window, const char* fileName, int user);
  void Stop();

 private:
  int handle_;
  int user_ = 0;
  std::string fileName_;
};
