#pragma once

#include <string>

namespace talk {

// Creates the folder with every missing parent; whether it exists now.
// "/" and "\" both separate; errno tells why when it does not.
bool MakeDirs(const std::string& path);

}  // namespace talk
