// The plug-in's own log writer: one process-wide writer at a time, to a file
// (optionally wrapping at a size), the console or a TCP log server. Every
// operation holds one process-wide mutex, so lines of different threads
// never mix.
#pragma once

#include <cstdarg>

enum LogWriterType { LOG_WRITER_FILE = 0, LOG_WRITER_CONSOLE = 1, LOG_WRITER_SOCKET = 2 };

// File writer: path, mode (2 append, 3 truncate and wrap at maxSize, other
// truncate). Socket writer: path is the server's dotted IPv4 address, mode
// its TCP port.
struct LogWriterSettings {
  const char* path;
  int mode;
  long maxSize;
};

int selectLogWriter(int type, const LogWriterSettings* settings);
int writeFuncEntry(const char* function);
int writeFuncExit(const char* function, int line);
int writeLogLine(int level, const char* module, const char* file, const char* function, int line,
                 const char* format, ...) __attribute__((format(printf, 6, 7)));
int closeLogWriter();
