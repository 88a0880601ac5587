// A companion tool for the tests: appends its arguments, each ended by a
// zero byte and the run by a newline, to the file named by
// PICTURES_TOOL_LOG. Started as the mark tool (with "-h <window>" and
// "-ex <text>"), it answers the window by WM_COPYDATA with its result
// document, as the real tool does when the operator saves.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "winapi/winuser.h"

int main(int argc, char** argv) {
  const char* log = std::getenv("PICTURES_TOOL_LOG");
  if (log != nullptr) {
    if (FILE* file = std::fopen(log, "ab")) {
      for (int i = 1; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, file);
      std::fputc('\n', file);
      std::fclose(file);
    }
  }
  std::string expand;
  HWND window = 0;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "-ex") == 0) expand = argv[i + 1];
    if (std::strcmp(argv[i], "-h") == 0) window = static_cast<HWND>(std::strtoul(argv[i + 1], nullptr, 10));
  }
  if (window == 0 || expand.empty()) return 0;
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ResultMsg><SrcApp>YOSTR</SrcApp><Expand>" + expand +
                    "</Expand></ResultMsg>";
  COPYDATASTRUCT data;
  data.dwData = 1;
  data.cbData = static_cast<DWORD>(doc.size());
  data.lpData = doc.data();
  LRESULT answer = SendMessageA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  if (log != nullptr) {
    if (FILE* file = std::fopen(log, "ab")) {
      std::fprintf(file, "answer:%ld\n", static_cast<long>(answer));
      std::fclose(file);
    }
  }
  return 0;
}
