// The logging library: one process-wide log, written through log4cxx.
//
// mirrel_open reads the log4cxx properties file (a relative name is looked
// up beside the program); without one, or when it cannot be read, lines go
// to "logs/<program>.log" beside the program with a rolling policy. Each
// line carries its level and module; the caller's format is written as it
// stands. Texts are GBK inside the programs and are written as UTF-8.
// Thread-safe; writing before mirrel_open opens the default log.
#pragma once

#include <cstdarg>

enum MIRREL_LEVEL {
  MIRREL_DETAIL = 1,  // details
  MIRREL_TRACE = 2,   // begin and end of an operation
  MIRREL_INFO = 3,
  MIRREL_WARN = 4,
  MIRREL_ERROR = 5,
};

// 0 on success, -1 when the properties file could not be read (the default
// configuration is used then).
int mirrel_open(const char* propertiesFile, int flags = 0);
void mirrel_close();
void mirrel_write(int level, const char* module, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void mirrel_vwrite(int level, const char* module, const char* format, va_list args);
// Whether a line of `level` for `module` would be written: lets a caller skip
// building the arguments of lines nobody reads.
bool mirrel_enabled(int level, const char* module);

// Masks a secret for a log line: "" stays "", anything else is "******".
inline const char* MaskSecret(const char* s) { return (s == nullptr || *s == '\0') ? "" : "******"; }
