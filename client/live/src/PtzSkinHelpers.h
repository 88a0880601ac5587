// Null-tolerant skin control helpers of the PTZ panel's two source files:
// a control the skin lacks disables only the feature that needs it.
#pragma once

#include <strings.h>

#include "solvind32/Solvind32.h"

namespace ptzskin {

inline bool Named(CSkinCtrl* ctrl, const char* name) {
  const char* own = ctrl ? SkinCtrl_GetName(ctrl) : nullptr;
  return own && strcasecmp(own, name) == 0;
}
inline void SetText(CSkinCtrl* ctrl, const char* utf8) {
  if (ctrl) SetCtrlText(ctrl, utf8, 65001);
}
inline void Enable(CSkinCtrl* ctrl, bool on) {
  if (ctrl) SkinCtrl_Enable(ctrl, on);
}
inline void Show(CSkinCtrl* ctrl, bool on) {
  if (ctrl) SkinCtrl_Show(ctrl, on);
}
inline void Check(CSkinCtrl* ctrl, bool on) {
  if (ctrl) SkinCtrl_SetCheck(ctrl, on ? 1 : 0);
}

}  // namespace ptzskin
