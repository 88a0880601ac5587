// Pop-up menus: a small window per open menu that posts the chosen id.
#pragma once

#include "CSkin.h"

bool SkinMenuPopup_Open(CSkinMenu* menu, int screenX, int screenY, HWND owner);
HWND SkinMenuPopup_Current();
// The client point of item `id` in an open pop-up; false when it has none.
bool SkinMenuPopup_ItemPoint(HWND popup, UINT id, POINT* pt);
