// Runs the demo's sections one after the other. A section that throws is
// reported with its reason and the run goes on with the next, so one missing
// piece hides nothing else.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "DemoOutput.h"

// What a section throws when something it shows did not work.
class DemoFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws DemoFailure(what) unless ok.
void DemoExpect(bool ok, const std::string& what);

class DemoRunner {
 public:
  using Section = std::function<void(DemoOutput&)>;

  explicit DemoRunner(DemoOutput& out) : out_(out) {}
  void Add(const std::string& title, Section section);
  // Runs every section; the number that failed.
  int Run();

 private:
  struct Entry {
    std::string title;
    Section section;
  };
  DemoOutput& out_;
  std::vector<Entry> sections_;
};
