/*
 * Copies text with ampersands, angle brackets and double quotes replaced by entities.
 */
#include "common/MarkupEscape.h"

std::string MarkupEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Only the input is scanned, so an entity's own ampersand is not escaped again.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}
