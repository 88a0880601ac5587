// The client's message boxes and busy indicator.
#pragma once

#include <memory>

#include "winapi/wintypes.h"

class CBusyBox;

// Shows `text` (GBK) modally over `owner`. Type 2 asks a question and
// answers 1 for yes, 0 for no; every other type is a notice (5 with the
// warning look) and answers 1. Closing the box answers 0.
int InfoCtrlShow(HWND owner, int type, const char* text);

// The busy indicator, shown from construction until destruction.
class CBusyWait {
 public:
  CBusyWait(int type, const char* text);
  ~CBusyWait();
  CBusyWait(const CBusyWait&) = delete;
  CBusyWait& operator=(const CBusyWait&) = delete;

 private:
  std::unique_ptr<CBusyBox> box_;
};
