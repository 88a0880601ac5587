// CMap: a keyed map with the platform's iteration by POSITION.
//
// A POSITION names the next pair to visit; GetNextAssoc hands out that pair
// and moves on. Keys are ordered, so iteration order is stable.
#pragma once

#include <iterator>
#include <map>

using POSITION = struct __POSITION*;

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap {
 public:
  int GetCount() const { return static_cast<int>(map_.size()); }
  int GetSize() const { return GetCount(); }
  bool IsEmpty() const { return map_.empty(); }

  bool Lookup(ARG_KEY key, VALUE& value) const {
    auto it = map_.find(key);
    if (it == map_.end()) return false;
    value = it->second;
    return true;
  }
  bool PLookup(ARG_KEY key) const { return map_.count(key) != 0; }
  VALUE& operator[](ARG_KEY key) { return map_[key]; }
  void SetAt(ARG_KEY key, ARG_VALUE value) { map_[key] = value; }
  bool RemoveKey(ARG_KEY key) { return map_.erase(key) != 0; }
  void RemoveAll() { map_.clear(); }

  POSITION GetStartPosition() const { return ToPosition(map_.begin()); }
  void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const {
    auto* node = reinterpret_cast<const typename Map::value_type*>(pos);
    if (node == nullptr) return;
    key = node->first;
    value = node->second;
    pos = ToPosition(map_.upper_bound(node->first));
  }

 private:
  using Map = std::map<KEY, VALUE>;
  POSITION ToPosition(typename Map::const_iterator it) const {
    if (it == map_.end()) return nullptr;
    return reinterpret_cast<POSITION>(const_cast<typename Map::value_type*>(&*it));
  }
  Map map_;
};
