/*
 * Holds the single plug-in state object, fills its configuration from an XML file and writes
 * formatted debug lines to standard error.
 */
#include "PlugState.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "markup/Markup.h"

PlugState& Plug() {
  static PlugState state;
  return state;
}

std::string PlugConfig::Read(const std::string& path) {
  CMarkup xml;
  if (!xml.Load(path)) return "";
  if (!xml.FindElem("Config")) return xml.GetDoc();
  struct Key {
    const char* name;
    int* value;
  } keys[] = {{"PacketCount", &packetCount}, {"SockBuf", &sockBuf},     {"PlayBuf", &playBuf},
              {"DisPlayBuf", &disPlayBuf},   {"StreamMode", &streamMode}, {"TimeOut", &timeOut},
              {"YUVBack", &yuvBack},         {"Log", &log},             {"InputCount", &inputCount},
              {"StreamTimeOut", &streamTimeOut}};
  // The search goes on from the last matched child, so keys in table order need one pass. After a
  // miss it restarts once from the first child, which allows any order in the file.
  for (const Key& key : keys) {
    bool found = xml.FindChildElem(key.name);
    if (!found) {
      xml.ResetChildPos();
      found = xml.FindChildElem(key.name);
    }
    // atoi gives 0 for text that is not a number, and that 0 replaces the default.
    if (found) *key.value = atoi(xml.GetChildData().c_str());
  }
  return xml.GetDoc();
}

void QorDebug(bool error, const char* file, int line, const char* function, const char* format, ...) {
  char text[1024];
  const char* slash = file;
  for (const char* p = file; *p != '\0'; ++p)
    if (*p == '/' || *p == '\\') slash = p + 1;
  // snprintf returns the length it wanted to write. A prefix of 1024 or more has already filled
  // the buffer, and the check below then skips the message and keeps the size subtraction from
  // wrapping.
  int used = snprintf(text, sizeof text, "%s[qorplug][%s:%d][%s],", error ? "[ERROR]" : "[INFO]", slash, line, function);
  if (used < 0) return;
  if (static_cast<size_t>(used) < sizeof text) {
    va_list args;
    va_start(args, format);
    vsnprintf(text + used, sizeof text - static_cast<size_t>(used), format, args);
    va_end(args);
  }
  // The debugger output of this platform is the standard error stream.
  fprintf(stderr, "%s\n", text);
}
