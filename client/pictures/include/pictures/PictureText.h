// Small text helpers of the picture list, the upload manager and the work
// archive.
#pragma once

#include <cstdint>
#include <string>

// "%Y-%m-%d %H:%M:%S" of a time in local time.
std::string FormatLocalTime(int64_t seconds);
// prefix followed by "%04d%02d%02d%02d%02d%02d" of the local time now.
std::string LocalTimeStamp(const char* prefix);
// Every doubled backslash reduced to one.
std::string ReduceDoubledBackslashes(std::string text);
// The path as the file calls of this system take it ("\" separates like "/").
std::string LocalPath(std::string path);
// Splits a full path at its last backslash, else at its last forward slash:
// folder up to and including the separator (doubled backslashes reduced),
// and the rest. False when there is neither.
bool SplitFilePath(const std::string& full, std::string& folder, std::string& name);
// The file and thumbnail paths of a snapshot record. The worker reports the
// folder and the bare file name (the picture is its own thumbnail); a
// record whose second text holds a path carries the file's full path and
// its thumbnail's.
void SnapRecordPaths(const std::string& first, const std::string& second, std::string& full, std::string& thumbnail);
// folder and name joined by one separator: the folder's own last one when it
// ends with a separator, else "/"; doubled backslashes reduced.
std::string JoinFilePath(const std::string& folder, const std::string& name);
// The name up to its last ".", the whole name when it has none.
std::string NameWithoutExtension(const std::string& name);
