// Which messages may cross between processes, and how. Parameters cross as
// numbers; a pointer of one process means nothing (or harm) in another, so
// the system messages that carry one either have their block copied (the
// text messages, WM_COPYDATA) or are refused. Messages from WM_USER up are
// the programs' own and cross as numbers, to a window that admits them
// (MessageFilter.h).
#pragma once

#include "winapi/winuser.h"

namespace winapi {

enum class CrossRule {
  Plain,     // both parameters are numbers
  CopyData,  // WM_COPYDATA: the block crosses
  SetText,   // WM_SETTEXT: the text crosses to the receiver
  GetText,   // WM_GETTEXT: the text crosses back, at most wParam bytes
  Refused,   // carries a pointer (or a handle of this process only)
};

// The rule for `msg` with `lParam`, sent or posted to another process.
CrossRule CrossRuleFor(UINT msg, LPARAM lParam, bool posted);

}  // namespace winapi
