/*
 * Prints the demo's lines to the console and copies them into a transcript file. Headings and file
 * notes all go through Line, so both places get the same text.
 */
#include "DemoOutput.h"

#include <cstdio>

#include "codepage/codepage.h"

DemoOutput::DemoOutput(const std::filesystem::path& folder) : folder_(folder) {
  // The folder must exist before the transcript is opened, since opening a stream creates no
  // directories.
  std::filesystem::create_directories(folder_);
  transcript_.open(TranscriptPath(), std::ios::binary | std::ios::trunc);
}

std::string DemoOutput::PathOf(const std::string& name) const { return (folder_ / name).string(); }

std::string DemoOutput::TranscriptPath() const { return PathOf("kavrel_demo.txt"); }

void DemoOutput::Heading(const std::string& title) {
  Line("%s", "");
  Line("== %s", title.c_str());
}

void DemoOutput::Line(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char buffer[4096];
  // Text beyond 4095 bytes is cut off.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  std::fputs(buffer, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  // Not flushed here, unlike stdout, so call Flush before reading the transcript back.
  transcript_ << buffer << '\n';
}

std::string DemoOutput::Show(const std::string& gbk) { return codepage::GbkToUtf8(gbk); }

void DemoOutput::WriteFile(const std::string& name, const std::string& text) {
  const std::string path = PathOf(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing writes out what is still buffered, so a failure at that point also shows in the check
  // below.
  out.close();
  NoteFile(path, out ? "written" : "could not be written");
}

void DemoOutput::NoteFile(const std::string& path, const std::string& what) {
  Line("   -> %s (%s)", path.c_str(), what.c_str());
}

void DemoOutput::NoteSecret(const std::string& secret) {
  // An empty string would be found in any text, so it is left out.
  if (!secret.empty()) secrets_.push_back(secret);
}
