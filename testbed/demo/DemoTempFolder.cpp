/*
 * Lets mkdtemp fill in the X's of the name in place, then removes the whole tree on destruction,
 * ignoring errors.
 */
#include "DemoTempFolder.h"

#include <cstdlib>
#include <string>

#include "DemoRunner.h"

DemoTempFolder::DemoTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kavrel_demo_XXXXXX").string();
  DemoExpect(mkdtemp(pattern.data()) != nullptr, "no scratch folder could be made");
  path_ = pattern;
}

DemoTempFolder::~DemoTempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}
