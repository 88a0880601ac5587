#include "JsonReply.h"

#include <iostream>
#include <sstream>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "codepage/codepage.h"

namespace {

// The server's replies are flat objects; the JSON reader recurses once per
// level, so a reply nested without end would run it off the stack.
constexpr int kMaxNesting = 64;

bool NestingWithin(const std::string& text, int limit) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

}  // namespace

void JsonReply::Read(const std::string& text, const ReplyFields& fields) {
  namespace pt = boost::property_tree;
  if (!NestingWithin(text, kMaxNesting)) {
    std::cerr << "Rostavel: reply is nested too deeply" << std::endl;
    return;
  }
  pt::ptree tree;
  try {
    std::istringstream in(text);
    pt::read_json(in, tree);
  } catch (const pt::json_parser_error& e) {
    std::cerr << "Rostavel: reply is not JSON: " << e.what() << std::endl;
    return;
  }
  for (const ReplyField& field : fields) {
    auto child = tree.get_child_optional(pt::ptree::path_type(field.key, '.'));
    if (!child) {
      std::cerr << "Rostavel: reply has no key \"" << field.key << "\"" << std::endl;
      return;
    }
    // A number arrives as its text, so 0 and "0" read alike.
    const std::string& value = child->data();
    *field.value = field.toGbk ? codepage::Utf8ToGbk(value) : value;
  }
}
