#include "tools/CompanionTool.h"

#include <cstring>

#include "common/ProtocolCommand.h"
#include "plugin/ClientPlugIn.h"
#include "winapi/Resource.h"
#include "winapi/process.h"
#include "winapi/registry.h"
#include "winapi/winuser.h"

namespace {

// The program of a tool's registered command, empty when there is none.
std::string ToolProgram(const char* key) {
  HKEY handle = 0;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return std::string();
  char value[257] = {};
  DWORD type = 0;
  DWORD size = sizeof value - 1;
  const LSTATUS read = RegQueryValueExA(handle, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(handle);
  return read == ERROR_SUCCESS ? ProgramOfCommand(value) : std::string();
}

// CF_TEXT on the clipboard; an empty text empties it.
void SetClipboardText(const std::string& text) {
  if (!OpenClipboard(0)) return;
  EmptyClipboard();
  if (!text.empty()) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (block != nullptr) {
      std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
      GlobalUnlock(block);
      SetClipboardData(CF_TEXT, block);
    }
  }
  CloseClipboard();
}

}  // namespace

// The clipboard text is set before the tool starts, so the tool finds it
// whenever it looks; a tool that did not start leaves no text behind.
int RunCompanionTool(const char* key, const char* arguments, const std::string& clipboardText) {
  const std::string program = ToolProgram(key);
  if (program.empty()) return PLUGIN_ERR_TOOL;
  if (!clipboardText.empty()) SetClipboardText(clipboardText);
  const HINSTANCE started = ShellExecuteA(0, "open", program.c_str(), arguments, nullptr, SW_SHOWNORMAL);
  if (started > 32) return PLUGIN_OK;
  if (!clipboardText.empty()) SetClipboardText(std::string());
  return PLUGIN_ERR_TOOL;
}
