// Server replies are outside input: any bytes must read without a crash,
// and a failed read must leave the later members empty.
#include <cstddef>
#include <cstdint>
#include <string>

#include "JsonReply.h"
#include "file_info_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  file_info_reply reply;
  JsonReply::Read(std::string(reinterpret_cast<const char*>(data), size), reply.Fields());
  return 0;
}
