#include "JsonReply.h"

#include <iostream>
#include <sstream>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "codepage/codepage.h"

void JsonReply::Read(const std::string& text, const ReplyFields& fields) {
  namespace pt = boost::property_tree;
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
