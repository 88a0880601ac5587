// Paths of the debug tool with "/" between names and no doubled, "."
// or trailing separators; a network path keeps its leading "\\server\".
#pragma once

#include <string>

std::string NormalizePath(const char* path);
// The program's own path, normalised; its folder without the final "/".
std::string GetProgramPath();
std::string GetProgramFolder();
