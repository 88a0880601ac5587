// The argument dump that ProcessTestChild writes when PROCESS_TEST_ARGV_OUT
// names a file: each item as a 32-bit length and its bytes, argv[0..] first,
// then the command line. The tests that start the child read it back here.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline std::vector<std::string> ReadArgvDump(const std::string& path) {
  std::vector<std::string> items;
  FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return items;
  uint32_t length = 0;
  while (std::fread(&length, sizeof length, 1, in) == 1) {
    std::string item(length, '\0');
    if (length > 0 && std::fread(item.data(), 1, length, in) != length) break;
    items.push_back(item);
  }
  std::fclose(in);
  return items;
}
