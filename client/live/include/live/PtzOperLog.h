// The operation-log record of a PTZ action: the texts a successful PTZ
// result is logged with, and the writer the page and the cruise editor use.
#pragma once

#include <string>

#include "core/PlatLogInfo.h"
#include "plugin/PtzRecords.h"
#include "winapi/wintypes.h"

struct PTZ_LOG_ENTRY {
  const char* firstCode = "";  // the right the action belongs to
  std::string act;             // GBK
  std::string content;         // GBK
};

// The texts for a successful result of `code`; false for a code that is not
// logged. `gbkName` fills the contents of the preset and cruise codes.
bool PtzLogEntryOf(int code, const std::string& gbkName, PTZ_LOG_ENTRY& out);

// The record WritePtzOperLog posts (texts GBK). The first code goes into the
// business field: the record is logged as the action it is.
PLAT_LOG_INFO MakePtzOperLog(const std::string& firstCode, const std::string& act, const std::string& content,
                             int result, const std::string& objectKey, const std::string& objectValues);

// Posts the record to the operation log; 1 always.
int WritePtzOperLog(const std::string& firstCode, const std::string& act, const std::string& content, int result,
                    const std::string& objectKey, const std::string& objectValues);

// The page's own message a worker's PTZ result goes on as: 12029 for a
// refusal notice, 12030 for a cruise run's text, else 12028 (the log).
UINT PtzResultNoticeOf(const PTZ_RESULT_INFO& result);

// What 12028 does with a result: the operation-log record of a successful
// PTZ action and the result's text in the info box of `owner`.
void LogPtzResult(HWND owner, const PTZ_RESULT_INFO& result);
