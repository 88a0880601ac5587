// A tool started by the tool-check control in its tests: writes how many
// arguments it got and each of them, one a line, to $WRENFELD_TEST_RECORD.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const char* path = std::getenv("WRENFELD_TEST_RECORD");
  if (path == nullptr) return 2;
  FILE* out = std::fopen(path, "w");
  if (out == nullptr) return 3;
  std::fprintf(out, "%d\n", argc - 1);
  for (int i = 1; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
  std::fclose(out);
  return 0;
}
