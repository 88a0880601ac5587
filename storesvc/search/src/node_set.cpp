#include "storesvc/node_set.h"

namespace TinyXPath {

void node_set::add_node(TiXmlNode* node) { add(node, false); }

void node_set::add_attribute(const TiXmlAttribute* attribute) { add(attribute, true); }

void node_set::add(const void* item, bool attribute) {
  if (item == nullptr || !present_.insert(item).second) return;
  entries_.push_back({item, attribute});
}

TiXmlNode* node_set::node(size_t index) const {
  if (index >= entries_.size() || entries_[index].attribute) return nullptr;
  // Only add_node stores non-attribute entries, and it stores a TiXmlNode*.
  return static_cast<TiXmlNode*>(const_cast<void*>(entries_[index].item));
}

}  // namespace TinyXPath
