// Control lookups and the right-edge layout the compact player's strips share.
#pragma once

#include <initializer_list>

#include "solvind32/Solvind32.h"

namespace mini {

inline CSkinCtrl* FindControl(CSkinForm* form, const char* name) {
  return form ? SkinForm_FindControl(form, SKIN_FIND_CONTROL, name, true) : nullptr;
}

// Lays the named controls leftwards from `right`, 4 px apart, each keeping
// its size and row, so the group stays at the right edge as the strip is
// resized; missing controls are skipped.
inline void KeepToTheRight(CSkinForm* form, std::initializer_list<const char*> names, int right) {
  for (const char* name : names) {
    CSkinCtrl* c = FindControl(form, name);
    if (c == nullptr) continue;
    RECT r{};
    SkinCtrl_GetRect(c, &r);
    const int width = r.right - r.left;
    SkinCtrl_SetRect(c, right - width, r.top, right, r.bottom);
    right -= width + 4;
  }
}

}  // namespace mini
