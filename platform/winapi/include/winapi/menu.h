// Menus as data: pop-up menus made by the program and each window's system
// menu. The layer draws no menu bar and has no non-client area; a skinned
// form opens the system menu (Alt+Space, a right click on its title) and
// sends the chosen command as WM_SYSCOMMAND, which DefWindowProc carries out
// for the standard commands.
#pragma once

#include "winapi/winuser.h"

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

// System commands (WM_SYSCOMMAND wParam; the low four bits are the platform's).
constexpr UINT SC_SIZE = 0xF000;
constexpr UINT SC_MOVE = 0xF010;
constexpr UINT SC_MINIMIZE = 0xF020;
constexpr UINT SC_MAXIMIZE = 0xF030;
constexpr UINT SC_CLOSE = 0xF060;
constexpr UINT SC_KEYMENU = 0xF100;
constexpr UINT SC_RESTORE = 0xF120;

HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
// flags: MF_STRING or MF_SEPARATOR, with MF_GRAYED/MF_DISABLED; text GBK.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);  // gives the old state, -1 when none
int GetMenuItemCount(HMENU menu);                         // -1 for no menu
UINT GetMenuItemID(HMENU menu, int position);             // separators and bad positions: 0xFFFFFFFF
// The text of an item by command or position (flags); its length.
int GetMenuStringA(HMENU menu, UINT item, LPSTR text, int size, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);  // MF_* bits, 0xFFFFFFFF when none

// The window's own copy of the system menu (restore, minimise, maximise,
// close), made on first use and gone with the window; revert TRUE puts the
// standard items back and gives 0.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);

#define AppendMenu AppendMenuA
#define GetMenuString GetMenuStringA
