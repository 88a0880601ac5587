// What a skin file may say: the attributes each element takes and the
// rectangles of controls. A skin with a fault still opens (without the
// faulty control or attribute), and the fault is told through
// DUIGetLastError/DUIGetLastErrorText so a UI author sees it.
#pragma once

#include <string>

#include "winapi/wintypes.h"

class CMarkup;

// The first attribute of the element at the main position that `tag` does
// not take, or "" when all are known.
std::string SkinUnknownAttribute(const CMarkup& xml, const std::string& tag);
// "left,top,right,bottom" with right >= left and bottom >= top.
bool SkinParseRect(const std::string& text, RECT* rect);
// A cursor attribute ("hand", "ibeam", "cross", "sizewe", "sizens",
// "sizeall", "sizenwse", "sizenesw", "wait", "no") as its IDC_ number; 0 for
// the arrow or an unknown name.
int SkinCursorFromName(const std::string& name);
