// Small stateless helpers shared by the client's windows and managers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "winapi/wintypes.h"

// Percent-decodes a launch command line ("+" is a space, "%XY" one byte),
// reads the bytes as UTF-8 and writes them as GBK into out (outSize bytes
// with the terminating zero). A "%" without two characters behind it is
// copied as it stands; a result longer than the buffer is cut at the last
// whole character that fits. 0 for a null argument or outSize <= 0, else 1.
int UrlDecode(const char* in, char* out, int outSize);
// The bytes UrlDecode converts, before the code-page conversion: "+" is a
// blank, "%" and the two characters after it one byte. `origin`, when given,
// gets for each byte the offset in `in` it came from, and in.size() last.
std::string UrlDecodeBytes(const std::string& in, std::vector<size_t>* origin = nullptr);

// The folder of the program file, with "/" separators and a trailing "/".
std::string GetProgramFolder();
// The image base name of a process of this user ("Kavrel.exe"), or "" when
// it cannot be opened (no such process, or another user's).
std::string GetProcessImageName(DWORD processId);
// The folder part of a program path, normalised as GetProgramFolder does;
// "" when the path holds no separator.
std::string NormaliseProgramFolder(const std::string& programPath);

// Local time of `t` (seconds since 1970-01-01 UTC) as
// "%04d-%02d-%02d %02d:%02d:%02d"; "" when the time has no local form.
std::string TimeToString(int64_t t);
// 1 and the local time in `st` (milliseconds 0); 0 and a zeroed `st` when
// the time has no local form.
int TimeToSystemTime(int64_t t, SYSTEMTIME& st);

std::string IntToString(int value);
// Replaces every `from` by `to`, searching on behind each inserted text.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to);
// The characters a preset or cruise name may not hold: \/:*?"<|'%>
const char* GetInvalidNameChars();
bool HasInvalidNameChar(const char* text);
// True for a non-empty text of the digits 0-9 only.
bool IsAllDigits(const char* text);
// The full rectangle (not the work area) of the monitor nearest `point`, or
// nearest the cursor when no point is given. `out` stays as it was when the
// monitor or its information cannot be had.
void GetMonitorRect(RECT& out, const POINT* point = nullptr);
