// The process's objects whose record query may still get answers, by their
// number in the callback table. Answers for an object outside it are
// dropped.
#pragma once

class LiveQuerySet {
 public:
  static void Add(int object);
  static void Remove(int object);
  static bool Contains(int object);
};
