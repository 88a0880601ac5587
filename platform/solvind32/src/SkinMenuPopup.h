// Pop-up menus: a pop-up list per open menu that posts the chosen id.
#pragma once

#include "CSkin.h"

// alignX/alignY: where the point lies on the menu (0 left/top, 1 centre,
// 2 right/bottom).
bool SkinMenuPopup_Open(CSkinMenu* menu, int screenX, int screenY, HWND owner, int alignX = 0, int alignY = 0);
HWND SkinMenuPopup_Current();
// The client point of item `id` in an open pop-up; false when it has none.
bool SkinMenuPopup_ItemPoint(HWND popup, UINT id, POINT* pt);
// Opens the window's system menu (GetSystemMenu) at the screen point; the
// chosen command reaches the window as WM_SYSCOMMAND.
bool SkinMenuPopup_OpenSystem(HWND window, POINT at);
