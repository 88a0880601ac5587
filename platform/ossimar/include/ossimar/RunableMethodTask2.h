// A task that calls one member function of an object with a copy of one
// argument, taken when the task is made: the caller may change its own value
// meanwhile.
#pragma once

#include <functional>
#include <utility>

#include "ossimar/Runable.h"

namespace ossimar {

template <class T, class A>
class RunableMethodTask2 : public Runable {
 public:
  template <class Method>
  RunableMethodTask2(T* object, Method method, A argument)
      : m_object(object), m_call([method](T* o, A& a) { std::invoke(method, o, a); }), m_argument(std::move(argument)) {}

  void Run() override { m_call(m_object, m_argument); }

 private:
  T* m_object;
  std::function<void(T*, A&)> m_call;
  A m_argument;
};

}  // namespace ossimar
