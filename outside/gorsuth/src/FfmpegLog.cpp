#include "FfmpegLog.h"

#include <cstdarg>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

#include "mirrel/mirrel.h"

namespace {

// A damaged packet or a deprecated pixel format is worth a line for whoever
// reads the worker's log, not a message on the operator's terminal.
void ToLog(void* context, int level, const char* format, va_list args) {
  if (level > AV_LOG_WARNING) return;
  char line[1024];
  int prefix = 1;
  av_log_format_line2(context, level, format, args, line, sizeof line, &prefix);
  size_t n = std::strlen(line);
  while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
  if (n == 0) return;
  mirrel_write(level <= AV_LOG_ERROR ? MIRREL_ERROR : MIRREL_WARN, "ffmpeg", "%s", line);
}

}  // namespace

void RouteFfmpegLog() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_callback(ToLog); });
}
