// One key of a JSON reply and the text member it is read into. A dotted key
// names a member of a nested object ("doc.id").
#pragma once

#include <string>
#include <vector>

struct ReplyField {
  const char* key;
  std::string* value;
  bool toGbk;  // server texts shown to users arrive as UTF-8
};

using ReplyFields = std::vector<ReplyField>;
