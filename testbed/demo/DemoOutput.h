// What the demo shows: lines on the console, copied into a transcript in the
// output folder, and the files it writes there. Secrets the run hands to
// the system are noted, so that the end of the run can show that none of
// them reached the transcript or the log.
#pragma once

#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class DemoOutput {
 public:
  explicit DemoOutput(const std::filesystem::path& folder);

  const std::filesystem::path& Folder() const { return folder_; }
  // A path inside the output folder.
  std::string PathOf(const std::string& name) const;

  void Heading(const std::string& title);
  // One line, printf-style, in UTF-8.
  void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // A text of the programs (GBK) as UTF-8 for the console.
  static std::string Show(const std::string& gbk);

  // Writes a text file into the output folder and names it on the console.
  void WriteFile(const std::string& name, const std::string& text);
  void NoteFile(const std::string& path, const std::string& what);

  void NoteSecret(const std::string& secret);
  const std::vector<std::string>& Secrets() const { return secrets_; }
  std::string TranscriptPath() const;
  void Flush() { transcript_.flush(); }

 private:
  std::filesystem::path folder_;
  std::ofstream transcript_;
  std::vector<std::string> secrets_;
};
