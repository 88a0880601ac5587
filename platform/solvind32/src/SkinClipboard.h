// The text the edits copy and paste (GBK).
#pragma once

#include <string>

void SkinClipboard_SetText(const std::string& gbk);
std::string SkinClipboard_GetText();
