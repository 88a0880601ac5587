// Finding a companion program through its URL-protocol registration, and
// testing whether a file exists.
#pragma once

#include <string>

// The program of a URL-protocol command. subKey is the command key
// "<scheme>\\shell\\open\\command" under HKEY_CLASSES_ROOT. Its default
// value (at most 256 bytes) is cut from its second character (the first is
// taken for the opening quote) up to and including the first "exe"; the
// result counts only when that file exists. Empty otherwise.
std::string GetProtocolExePath(const char* subKey);

// True when the path exists; with filesOnly, only when it is not a folder.
// A null path is false.
bool IsFileExist(const char* path, bool filesOnly);
