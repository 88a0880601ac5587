/*
 * Packs a level, a code and two texts into one debug record and hands it to the tool's window.
 */
#include "tools/DebugRecord.h"

#include <memory>

#include "codepage/codepage.h"
#include "plugin/DebugMsgInfo.h"
#include "winapi/winuser.h"

void SendDebugRecord(HWND wnd, int level, int code, const std::string& text, const std::string& detail) {
  if (wnd == 0 || !IsWindow(wnd)) return;
  // Value initialisation zeroes the whole record, so the extra field goes out empty.
  auto record = std::make_unique<DEBUG_MSG_INFO>();
  record->level = level;
  record->code = code;
  codepage::CopyField(record->text, codepage::Utf8ToGbk(text));
  codepage::CopyField(record->detail, codepage::Utf8ToGbk(detail));
  COPYDATASTRUCT data{0, sizeof(DEBUG_MSG_INFO), record.get()};
  SendMessageA(wnd, WM_COPYDATA, 1, reinterpret_cast<LPARAM>(&data));
}
