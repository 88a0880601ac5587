#include "LiveQuerySet.h"

#include <mutex>
#include <set>

namespace {

std::mutex& Lock() {
  static auto* lock = new std::mutex;
  return *lock;
}

std::set<int>& Objects() {
  static auto* objects = new std::set<int>;
  return *objects;
}

}  // namespace

void LiveQuerySet::Add(int object) {
  std::lock_guard<std::mutex> hold(Lock());
  Objects().insert(object);
}

void LiveQuerySet::Remove(int object) {
  std::lock_guard<std::mutex> hold(Lock());
  Objects().erase(object);
}

bool LiveQuerySet::Contains(int object) {
  std::lock_guard<std::mutex> hold(Lock());
  return Objects().count(object) != 0;
}
