#include "SkinClipboard.h"

#include <cstring>

#include "winapi/Resource.h"
#include "winapi/windows.h"

// The platform's clipboard, so other programs of the session paste what an
// edit copied and the other way round.
void SkinClipboard_SetText(const std::string& gbk) {
  if (!OpenClipboard(0)) return;
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, gbk.size() + 1);
  if (auto* p = static_cast<char*>(block ? GlobalLock(block) : nullptr)) {
    std::memcpy(p, gbk.c_str(), gbk.size() + 1);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
  }
  CloseClipboard();
}

std::string SkinClipboard_GetText() {
  std::string text;
  if (!OpenClipboard(0)) return text;
  HGLOBAL block = GetClipboardData(CF_TEXT);
  if (auto* p = static_cast<const char*>(block ? GlobalLock(block) : nullptr)) {
    text = p;
    GlobalUnlock(block);
  }
  CloseClipboard();
  return text;
}
