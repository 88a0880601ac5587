// The run's own check that masking held: none of the passwords, tickets,
// tokens and keys handed to the system above appears in any file of the
// output folder, the transcript and the libraries' log among them.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DemoRunner.h"
#include "DemoSections.h"

namespace {

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

void ShowSecretsStayed(DemoOutput& out) {
  out.Flush();
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(out.Folder(), ec))
    if (entry.is_regular_file()) files.push_back(entry.path());
  size_t leaks = 0;
  for (const auto& file : files) {
    const std::string text = ReadWhole(file);
    for (const std::string& secret : out.Secrets()) {
      if (text.find(secret) != std::string::npos) {
        ++leaks;
        out.Line("   a secret of %zu characters shows in %s", secret.size(), file.c_str());
      }
    }
  }
  out.Line("   %zu secrets looked for in %zu files: %zu found", out.Secrets().size(), files.size(), leaks);
  DemoExpect(leaks == 0, "a secret was written in the clear");
}
