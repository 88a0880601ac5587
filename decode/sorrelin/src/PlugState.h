// Process-wide state of the plug-in: configuration, callbacks, the last
// error, and the debug and log lines every class writes.
#pragma once

#include <atomic>
#include <string>

#include "LogWriter.h"
#include "sorrelin/sorrelin.h"

struct PlugConfig {
  int packetCount = 30;
  int sockBuf = 4;
  int playBuf = 6;
  int disPlayBuf = 15;
  int streamMode = 0;
  int timeOut = 0;
  int yuvBack = 0;
  int log = 0;
  int inputCount = 1000;
  int streamTimeOut = 5;

  // Reads "plug.xml"; a missing file, root or key keeps the default.
  // Returns the document text ("" without a file).
  std::string Read(const std::string& path);
};

struct PlugState {
  PlugConfig config;
  std::atomic<int> lastError{0};
  std::atomic<SORRELIN_MSG_CBF> msgCbf{nullptr};
  std::atomic<SORRELIN_STREAM_CBF> streamCbf{nullptr};
  int refCount = 0;
};

PlugState& Plug();
inline void SetLastErr(int code) { Plug().lastError = code; }

// The line to the debugger output, written whatever the Log setting.
void QorDebug(bool error, const char* file, int line, const char* function, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

#define QOR_INFO(...) QorDebug(false, __FILE__, __LINE__, __func__, __VA_ARGS__)
#define QOR_ERROR(...) QorDebug(true, __FILE__, __LINE__, __func__, __VA_ARGS__)
// Log-file lines, written only when Log is 1 (debug level 1, error level 4).
#define QOR_LOG(level, ...)                                                              \
  do {                                                                                   \
    if (Plug().config.log == 1) writeLogLine((level), "", __FILE__, __func__, __LINE__, __VA_ARGS__); \
  } while (0)
