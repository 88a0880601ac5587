// tool_recorder [arguments...]: writes into the file KAVREL_TOOL_RECORD names
//   args <n>
//   arg <text>          (one line per argument, in order)
//   clipboard <text>    (the CF_TEXT found, "clipboard" alone when none)
//   end
// The record is written to a temporary file first and renamed, so a
// reader never sees half of it.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "winapi/Resource.h"
#include "winapi/winuser.h"

namespace {

std::string ClipboardText() {
  if (!OpenClipboard(0)) return std::string();
  std::string text;
  if (HGLOBAL block = GetClipboardData(CF_TEXT)) text = static_cast<const char*>(GlobalLock(block));
  CloseClipboard();
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const char* record = std::getenv("KAVREL_TOOL_RECORD");
  if (record == nullptr) return 2;
  std::ostringstream out;
  out << "args " << argc - 1 << "\n";
  for (int i = 1; i < argc; ++i) out << "arg " << argv[i] << "\n";
  const std::string clipboard = ClipboardText();
  out << "clipboard" << (clipboard.empty() ? "" : " " + clipboard) << "\nend\n";
  const std::string temporary = std::string(record) + ".part";
  std::ofstream(temporary, std::ios::binary) << out.str();
  return std::rename(temporary.c_str(), record) == 0 ? 0 : 1;
}
