// Starting the companion tools found through their URL-protocol
// registration. Arguments travel as a vector: each reaches the tool as one
// argument, blanks and quotes intact, whatever a path holds.
#pragma once

#include <string>
#include <vector>

// The program of a registered command "<scheme>\\shell\\open\\command":
// the quoted first item of its default value, or the text up to the first
// blank when it is not quoted. Empty when the key does not open; *hasExe is
// false when the value names no "exe".
std::string RegisteredProgram(const char* commandKey, bool* opened, bool* hasExe);
// One argument quoted so the command-line split gives it back unchanged.
std::string QuoteArgument(const std::string& argument);
// True when the program started with exactly these arguments.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments);
// The arguments as one text for the log, "pswd=" and "token=" values masked.
std::string ArgumentsForLog(const std::vector<std::string>& arguments);
