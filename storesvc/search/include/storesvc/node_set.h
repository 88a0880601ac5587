// An ordered set of document nodes: the result of an XPath node selection.
#pragma once

#include <cstddef>
#include <unordered_set>
#include <vector>

class TiXmlNode;
class TiXmlAttribute;

namespace TinyXPath {

class node_set {
 public:
  // Entries keep the order in which they were added; a node already present
  // is not added again.
  void add_node(TiXmlNode* node);
  void add_attribute(const TiXmlAttribute* attribute);

  size_t count() const { return entries_.size(); }
  bool is_attribute(size_t index) const { return index < entries_.size() && entries_[index].attribute; }
  // The node of an entry; nullptr for an attribute entry or an index out of range.
  TiXmlNode* node(size_t index) const;

 private:
  struct entry {
    const void* item;
    bool attribute;
  };
  void add(const void* item, bool attribute);

  std::vector<entry> entries_;
  std::unordered_set<const void*> present_;
};

}  // namespace TinyXPath
