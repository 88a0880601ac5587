// The program of a registered URL-protocol command such as
// "\"/opt/kavrel/bin/Kavrel.exe\" \"%1\"" or "/opt/tool/Tool.EXE %1".
#pragma once

#include <string>

// A quoted program is the text between the first pair of quotes; an
// unquoted one runs to the end of its first "exe" (any case), or to the
// first blank when there is none. "" when the command names no program.
std::string ProgramOfCommand(const std::string& command);
