// Starting a companion tool: the program registered under HKEY_CLASSES_ROOT
// for its URL protocol, opened with the tool's arguments; a text for the
// tool goes on the clipboard first.
#pragma once

#include <string>

inline constexpr char kDownloadToolKey[] = "ZAVROSK\\shell\\open\\command";
inline constexpr char kAnalysisToolKey[] = "Gaverlin\\shell\\open\\command";

// 0 when the tool started; 13005 when no program is registered under `key`
// or it did not start, and then no clipboard text is left behind. An empty
// clipboard text leaves the clipboard alone.
int RunCompanionTool(const char* key, const char* arguments, const std::string& clipboardText);
