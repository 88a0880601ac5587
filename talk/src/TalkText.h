// Texts and log lines of the talk library. Its texts are GBK inside, as the
// host's records and the log expect; the literals here are UTF-8 source.
#pragma once

#include <string>

#include "mirrel/mirrel.h"

namespace talk {

// A UTF-8 literal in the ANSI code page.
std::string Gbk(const char* utf8);
// printf into a text, with a UTF-8 format turned to the ANSI code page first.
std::string Format(const char* utf8Format, ...);
// Copies a text into a fixed field, cut to the field and zero-terminated.
void CopyField(char* field, size_t width, const std::string& text);
std::string FieldText(const char* field, size_t width);
// The folder of the host's executable, ending in "/".
std::string ExeFolder();

}  // namespace talk

// "<line>\t<method>," and the text (already in the ANSI code page).
#define TALK_LOG(level, method, text) \
  mirrel_write(level, "Parlune", "<%d>\t<%s>,%s", __LINE__, method, std::string(text).c_str())
