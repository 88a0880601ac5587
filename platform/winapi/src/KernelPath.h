// Path rules of the layer: "\" separates names like "/", and a program path
// ending in ".exe" also names the program file without that ending.
#pragma once

#include <string>

// Every "\" turned into "/".
std::string KernelNormalizeSlashes(const char* path);
// True when path ends in ".exe", without regard to case.
bool KernelHasExeSuffix(const std::string& path);
// The runnable program file at path: the path itself when it is a runnable
// regular file, else the path without ".exe" when that one is; else empty.
std::string KernelProgramFileAt(const std::string& path);
// The runnable program file a path names: the path itself when it is a
// runnable regular file, else the path without ".exe" when that one is;
// a bare name is looked for in the current folder, the program's folder
// and the PATH folders. Empty when there is none.
std::string KernelResolveProgram(const char* path);
// A system program by its bare name, from the absolute PATH folders only
// (never the working or the program's folder, which others may write).
std::string KernelFindOnPath(const char* name);
// The folder of the running program, without a trailing "/".
std::string KernelProgramFolder();
// The running program's full path.
std::string KernelProgramPath();
