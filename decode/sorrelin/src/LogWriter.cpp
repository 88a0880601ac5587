/*
 * Formats log lines and sends them to one current target, a stdio stream or a connected TCP
 * socket, kept with its type in a single static state object. The exported functions lock that
 * state's mutex first and then work through the helpers, which expect the lock to be held. A write
 * with no writer selected sets up the console, so selecting one beforehand is optional. Selecting
 * a writer first closes the one in use, and trouble in the writer itself is reported on stderr.
 */
#include "LogWriter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace {

// Most bytes handed to one send; buffers of this size plus one leave room for the terminating
// zero.
constexpr size_t kSocketLineMax = 1023;

struct WriterState {
  std::recursive_mutex mutex;
  int type = -1;  // no writer
  FILE* stream = nullptr;
  // Zero or less means no wrapping; only file mode 3 sets it, and closing the stream clears it.
  long wrapSize = 0;
  int socket = -1;
};

// Built on first use, which C++ makes thread safe, so even a log call during static initialisation
// finds a ready object.
WriterState& State() {
  static WriterState state;
  return state;
}

// A level outside 0 to 5 gives an empty tag instead of reading past the table; level 4 gives
// "[E]".
const char* LevelTag(int level) {
  static const char* const tags[] = {"[T]", "[D]", "[I]", "[W]", "[E]", "[F]"};
  return level >= 0 && level <= 5 ? tags[level] : "";
}

// The text must fit in 63 characters; a longer result, like a failed time conversion, gives an
// empty string.
std::string LocalTime(const char* format) {
  const time_t now = time(nullptr);
  tm local{};
  char text[64] = "";
  if (localtime_r(&now, &local) == nullptr || strftime(text, sizeof text, format, &local) == 0) return "";
  return text;
}

// stdout and stderr belong to the whole process, so they are let go but not closed. Clearing
// wrapSize keeps one file's limit from acting on the next stream.
void CloseStream(WriterState& s) {
  if (s.stream != nullptr && s.stream != stdout && s.stream != stderr) fclose(s.stream);
  s.stream = nullptr;
  s.wrapSize = 0;
}

// Once the position reaches wrapSize, writing restarts at the beginning over the oldest text. The
// file is not truncated, so older lines follow the newest one. With a limit of 1000, a line that
// ends at 1040 stays whole and the next one starts at 0.
void WrapCheck(WriterState& s) {
  if (s.wrapSize <= 0 || s.stream == nullptr || ftell(s.stream) < s.wrapSize) return;
  if (fseek(s.stream, 0, SEEK_SET) != 0) fprintf(stderr, "[liblogger]fseek failed \n");
  rewind(s.stream);
}

int InitFileLogger(WriterState& s, const LogWriterSettings* settings) {
  if (settings == nullptr) {
    fprintf(stderr, "Invalid args to function InitFileLogger\n");
    return -1;
  }
  if (settings->path == nullptr) {
    fprintf(stderr, "filename is null, error \n");
    return -1;
  }
  CloseStream(s);
  // Only mode 2 keeps the existing content; mode 3 and every other value start from an empty file.
  const char* how = settings->mode == 2 ? "a" : settings->mode == 3 ? "w+" : "w";
  s.stream = fopen(settings->path, how);
  if (s.stream == nullptr) {
    fprintf(stderr, "could not open log file %s", settings->path);
    return -1;
  }
  const std::string now = LocalTime("%Y-%m-%d %H:%M:%S");
  fprintf(s.stream, "\n--- %s Logging Started on ---\n", now.c_str());
  if (settings->mode == 3) {
    s.wrapSize = settings->maxSize;
    fseek(s.stream, 0, SEEK_END);
    WrapCheck(s);
  }
  fflush(s.stream);
  return 0;
}

int InitConsoleLogger(WriterState& s, FILE* stream) {
  if (stream != stdout && stream != stderr) {
    fprintf(stderr, "Incorrect init params for console logger, stdout will be used.\n");
    stream = stdout;
  }
  CloseStream(s);
  s.stream = stream;
  fprintf(s.stream, "\n----- Logging Started on %s -----\n", LocalTime("%H:%M:%S").c_str());
  fflush(s.stream);
  return 0;
}

// Makes one send call, and a partial send counts as failure without a retry. A text of 1500 bytes
// is cut to 1023 and still returns 0 when those bytes go out.
int SendCut(WriterState& s, std::string text) {
  if (text.size() > kSocketLineMax) {
    text.resize(kSocketLineMax);
    fprintf(stderr, "WARNING : socket log truncated, increase BUF_MAX\n");
  }
  // MSG_NOSIGNAL turns a closed peer into an error result; without it SIGPIPE could end the host
  // process.
  return send(s.socket, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size()) ? 0 : -1;
}

int InitSocketLogger(WriterState& s, const LogWriterSettings* settings) {
  if (settings == nullptr || settings->path == nullptr) {
    fprintf(stderr, "Invalid args to function InitSocketLogger\n");
    return -1;
  }
  if (s.socket >= 0) close(s.socket);
  s.socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s.socket < 0) {
    fprintf(stderr, "Error at socket(): %ld\n", 0L);
    fprintf(stderr, "could not connect to log server %s:%d", settings->path, settings->mode);
    return -1;
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(settings->mode));
  // inet_pton accepts only a numeric address, so a host name fails here without any lookup.
  if (inet_pton(AF_INET, settings->path, &addr.sin_addr) != 1 ||
      connect(s.socket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    fprintf(stderr, "Failed to connect.\n");
    close(s.socket);
    // Back to -1, so that no later call uses or closes a descriptor number the system may have
    // given out again.
    s.socket = -1;
    fprintf(stderr, "could not connect to log server %s:%d", settings->path, settings->mode);
    return -1;
  }
  std::string header = "\n----- Logging Started on " + LocalTime("%H:%M:%S") + " -----\n";
  if (header.size() > 128) header.resize(128);
  send(s.socket, header.data(), header.size(), MSG_NOSIGNAL);
  return 0;
}

// The type decides which resource is released, so it is reset last. With -1 in place the next
// write goes through EnsureWriter's console setup.
void CloseCurrent(WriterState& s) {
  if (s.type == LOG_WRITER_SOCKET) {
    if (s.socket >= 0) close(s.socket);
    s.socket = -1;
  } else {
    CloseStream(s);
  }
  s.type = -1;
}

// Lines before any writer go to the console.
bool EnsureWriter(WriterState& s) {
  if (s.type >= 0) return true;
  fprintf(stderr, "\n[liblogger]liblogger not initialized, logging will be done to console (stdout)\n");
  if (InitConsoleLogger(s, stdout) != 0) return false;
  // Recording the type makes the notice appear once; after closeLogWriter the next write prints it
  // again.
  s.type = LOG_WRITER_CONSOLE;
  return true;
}

// A line looks like "12:30:05 [E] text  [Open:42]", and the time is left out when it cannot be
// formatted. Flushing each line hands it to the system at once, so a later crash of the process
// does not lose it.
int WriteStreamLine(WriterState& s, int level, const char* function, int line, const char* format, va_list args) {
  if (s.stream == nullptr) {
    fprintf(stderr, "Invalid args to sWriteToFile.");
    return -1;
  }
  const std::string now = LocalTime("%H:%M:%S");
  if (!now.empty()) fprintf(s.stream, "%s ", now.c_str());
  fprintf(s.stream, "%s ", LevelTag(level));
  vfprintf(s.stream, format, args);
  fprintf(s.stream, "  [%s:%d]\n", function != nullptr ? function : "", line);
  fflush(s.stream);
  WrapCheck(s);
  return 0;
}

}  // namespace

// The old writer is closed before the new one is tried. A failure or an unknown type therefore
// leaves no writer, and the next write falls back to the console.
int selectLogWriter(int type, const LogWriterSettings* settings) {
  WriterState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (s.type >= 0) {
    fprintf(stderr, "\n [liblogger]Deinitializing the current log writer\n");
    CloseCurrent(s);
  }
  int result = -1;
  if (type == LOG_WRITER_FILE) {
    result = InitFileLogger(s, settings);
    if (result != 0) fprintf(stderr, "\n [liblogger] could not initialize file logger, check file path/name \n");
  } else if (type == LOG_WRITER_CONSOLE) {
    result = InitConsoleLogger(s, stdout);
    if (result != 0) fprintf(stderr, "\n [liblogger] could not initialize console logger \n");
  } else if (type == LOG_WRITER_SOCKET) {
    result = InitSocketLogger(s, settings);
    if (result != 0) fprintf(stderr, "\n [liblogger] could not init socket logging \n");
  }
  // Set only on success, because the other functions take a type of 0 or more as proof that a
  // writer was set up.
  if (result == 0) s.type = type;
  return result;
}

// Only the socket writer sends text for an entry; a stream writer is just flushed and checked for
// wrapping.
int writeFuncEntry(const char* function) {
  WriterState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (!EnsureWriter(s)) return -1;
  if (s.type == LOG_WRITER_SOCKET) {
    if (s.socket < 0) return fprintf(stderr, "invalid args for sSockFuncLogEntry"), -1;
    return SendCut(s, std::string("\n{ ") + (function != nullptr ? function : "") + " ");
  }
  if (s.stream == nullptr) return fprintf(stderr, "Invalid args to File Log Writer (Func Entry)\n"), -1;
  fflush(s.stream);
  WrapCheck(s);
  return 0;
}

// Counterpart of writeFuncEntry: a socket gets a line such as "Open : 42 }", which closes the
// brace sent on entry.
int writeFuncExit(const char* function, int line) {
  WriterState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (!EnsureWriter(s)) return -1;
  if (s.type == LOG_WRITER_SOCKET) {
    if (s.socket < 0) return fprintf(stderr, "invalid args for sSockFuncLogExit"), -1;
    return SendCut(s, std::string("\n") + (function != nullptr ? function : "") + " : " + std::to_string(line) + " }");
  }
  if (s.stream == nullptr) return fprintf(stderr, "Invalid args to File Log Writer (Func Exit)\n"), -1;
  fflush(s.stream);
  WrapCheck(s);
  return 0;
}

int writeLogLine(int level, const char* module, const char* file, const char* function, int line,
                 const char* format, ...) {
  WriterState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (!EnsureWriter(s)) return -1;
  va_list args;
  va_start(args, format);
  int result = 0;
  if (s.type == LOG_WRITER_SOCKET) {
    if (s.socket < 0) {
      fprintf(stderr, "invalid args for sSendToSock");
      result = -1;
    } else {
      // Both buffers are cut to 1023 bytes, so together they can reach 2046. SendCut trims the
      // joined text to 1023 again, and the end of the message is lost first.
      char message[kSocketLineMax + 1];
      vsnprintf(message, sizeof message, format, args);
      char head[kSocketLineMax + 1];
      snprintf(head, sizeof head, "\n%s:%s:%s:%s:%d:", LevelTag(level), module != nullptr ? module : "",
               file != nullptr ? file : "", function != nullptr ? function : "", line);
      result = SendCut(s, std::string(head) + message);
    }
  } else {
    result = WriteStreamLine(s, level, function, line, format, args);
  }
  va_end(args);
  return result;
}

int closeLogWriter() {
  WriterState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (s.type < 0) return -1;
  CloseCurrent(s);
  return 0;
}
