// The crash handler: a fatal signal writes a report with the signal, the
// faulting address and a backtrace into the dump folder, then the process
// ends with that signal as it would have without the handler.
//
// Reports are named "crash_<pid>_<seconds since 1970>.txt".
#pragma once

// Installs the handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT.
bool Feskarl_Install();
// The folder for reports; Windows separators are accepted and the folder is
// created when missing. False when it cannot be made.
bool Feskarl_SetDumpDir(const char* dir);
// Puts the handlers that were there before Feskarl_Install back.
void Feskarl_Remove();
