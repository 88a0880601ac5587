// XPath selection over a TinyXML document.
//
// This build evaluates the name selection "//" Name (or "//*"), which is all
// the library asks of XPath: it selects every element of that name below the
// context node's parent. The result is ordered by parent: the children of the
// parent first, then those of the context node and of each further element in
// document order, each group in sibling order. Any other expression, and a
// processor without a context, end as an evaluation error with count 0.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "storesvc/node_set.h"

class TiXmlNode;
class TiXmlElement;

namespace TinyXPath {

class xpath_processor {
 public:
  // The codes of the general evaluator that this subset can reach.
  enum error_code { no_error = 0, syntax_error = 1, execution_error = 3 };

  // The context node is taken only when both it and the expression are given.
  xpath_processor(TiXmlNode* context, const char* expression);
  xpath_processor(const xpath_processor&) = delete;
  xpath_processor& operator=(const xpath_processor&) = delete;

  // Evaluates the expression (once) and returns the number of nodes selected;
  // 0 after an error.
  size_t node_set_count();
  // Entry `index` of the result; nullptr for an attribute, an index out of
  // range or a failed evaluation.
  TiXmlNode* node_at(size_t index) const;
  error_code error() const { return error_; }

 private:
  bool parse_name_selection(std::string& name) const;
  // Adds the children of `parent` named `name`; collects all its child
  // elements into `children` when given.
  void select_children(TiXmlNode* parent, const std::string& name, std::vector<TiXmlElement*>* children);
  void evaluate();

  TiXmlNode* context_ = nullptr;
  std::string expression_;
  bool evaluated_ = false;
  bool valid_ = false;
  error_code error_ = no_error;
  node_set result_;
};

}  // namespace TinyXPath
