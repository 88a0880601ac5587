// Reads a JSON reply of the storage server into a reply record.
#pragma once

#include <string>

#include "ReplyField.h"

class JsonReply {
 public:
  // Reads the fields in order. When the text is not JSON or a key is
  // missing, the reader's message goes to standard error and reading stops:
  // the fields after the failing one stay empty.
  static void Read(const std::string& text, const ReplyFields& fields);
};
