/*
 * Runs the added sections in order, times each one and turns an exception into a failure verdict.
 * Run prints failures as they happen and repeats all verdicts in a summary.
 */
#include "DemoRunner.h"

#include <chrono>
#include <exception>

void DemoExpect(bool ok, const std::string& what) {
  if (!ok) throw DemoFailure(what);
}

void DemoRunner::Add(const std::string& title, Section section) {
  sections_.push_back({title, std::move(section)});
}

int DemoRunner::Run() {
  std::vector<std::string> results;
  int failed = 0;
  for (const Entry& entry : sections_) {
    out_.Heading(entry.title);
    const auto start = std::chrono::steady_clock::now();
    std::string verdict = "ok";
    try {
      entry.section(out_);
    } catch (const std::exception& e) {
      // Caught inside the loop, so the sections after this one still run.
      verdict = std::string("FAILED: ") + e.what();
    } catch (...) {
      verdict = "FAILED: unknown error";
    }
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (verdict != "ok") {
      ++failed;
      // The reason is passed as an argument, not as the format, so a percent sign in it does no
      // harm.
      out_.Line("   !! %s", verdict.c_str());
    }
    // Gives for example "ok (12 ms)  Storage".
    results.push_back(verdict + " (" + std::to_string(ms) + " ms)  " + entry.title);
  }
  out_.Heading("Summary");
  for (const std::string& r : results) out_.Line("   %s", r.c_str());
  return failed;
}
