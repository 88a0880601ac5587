// The cipher library: turns a password as the wall model carries it into
// the plain password.
#pragma once

#include <string>

namespace vandrith {

// output starts as a copy of input and receives the plain text; the wall
// server hands decoder passwords over as they are, so the copy is the
// plain password. False when input is empty.
bool Decrypt(const std::string& input, std::string& output);

}  // namespace vandrith
