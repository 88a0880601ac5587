/*
 * Copies input to output unchanged; an empty input still overwrites output.
 */
#include "vandrith/Vandrith.h"

namespace vandrith {

bool Decrypt(const std::string& input, std::string& output) {
  output = input;
  return !input.empty();
}

}  // namespace vandrith
