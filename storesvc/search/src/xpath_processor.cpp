#include "storesvc/xpath_processor.h"

#include <tinyxml.h>

#include <cstring>

namespace TinyXPath {

namespace {

bool is_letter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

bool is_name_start(unsigned char c) { return is_letter(c) || c == '_'; }

bool is_name_char(unsigned char c) {
  return is_letter(c) || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_' || c == 0xB7;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Words that the tokenizer turns into operator, axis or node-type tokens, so
// that they never count as element names.
bool is_reserved(const std::string& name, bool paren_follows) {
  static const char* const kWords[] = {"or", "and", "mod", "div", "ancestor", "ancestor-or-self", "attribute",
                                       "child", "descendant", "descendant-or-self", "following",
                                       "following-sibling", "namespace", "parent", "preceding",
                                       "preceding-sibling", "self", "processing-instruction", "comment", "node"};
  for (const char* word : kWords) {
    if (name == word) return true;
  }
  return paren_follows && name == "text";
}

}  // namespace

xpath_processor::xpath_processor(TiXmlNode* context, const char* expression) {
  if (expression != nullptr) expression_ = expression;
  if (context != nullptr && expression != nullptr) context_ = context;
}

bool xpath_processor::parse_name_selection(std::string& name) const {
  const char* p = expression_.c_str();
  while (is_blank(*p)) ++p;
  if (p[0] != '/' || p[1] != '/') return false;
  p += 2;
  while (is_blank(*p)) ++p;
  if (*p == '*') {
    name = "*";
    ++p;
  } else {
    if (!is_name_start(static_cast<unsigned char>(*p))) return false;
    const char* start = p;
    while (is_name_char(static_cast<unsigned char>(*p))) ++p;
    name.assign(start, p);
    const char* after = p;
    while (is_blank(*after)) ++after;
    if (is_reserved(name, *after == '(')) return false;
  }
  while (is_blank(*p)) ++p;
  // A terminating zero inside the text would end it early; it is not a name.
  return *p == '\0' && std::strlen(expression_.c_str()) == expression_.size();
}

void xpath_processor::select_children(TiXmlNode* parent, const std::string& name, std::vector<TiXmlElement*>* children) {
  for (TiXmlNode* node = parent->FirstChild(); node != nullptr; node = node->NextSibling()) {
    TiXmlElement* child = node->ToElement();
    if (child == nullptr) continue;
    if (name == "*" || child->ValueStr() == name) result_.add_node(child);
    if (children != nullptr) children->push_back(child);
  }
}

void xpath_processor::evaluate() {
  evaluated_ = true;
  if (context_ == nullptr || context_->Parent() == nullptr) {
    error_ = execution_error;
    return;
  }
  std::string name;
  if (!parse_name_selection(name)) {
    error_ = syntax_error;
    return;
  }
  // The descendant-or-self step runs from the parent of the context (the
  // document for the root element), then the child step takes each entry's
  // children: hence the grouping by parent.
  select_children(context_->Parent(), name, nullptr);
  // Then the context and every element below it in document order: each
  // element's children are scanned once, and pushed in reverse so that the
  // first child comes next.
  std::vector<TiXmlElement*> pending, children;
  if (TiXmlElement* element = context_->ToElement()) {
    pending.push_back(element);
  } else {
    select_children(context_, name, nullptr);
  }
  while (!pending.empty()) {
    TiXmlElement* e = pending.back();
    pending.pop_back();
    children.clear();
    select_children(e, name, &children);
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  valid_ = true;
}

size_t xpath_processor::node_set_count() {
  if (!evaluated_) evaluate();
  return valid_ ? result_.count() : 0;
}

TiXmlNode* xpath_processor::node_at(size_t index) const { return valid_ ? result_.node(index) : nullptr; }

}  // namespace TinyXPath
