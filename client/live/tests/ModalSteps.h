// Steps run one a tick inside a modal loop; a step that returns false is
// tried again on the next tick.
#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "DialogTestSupport.h"

inline void RunSteps(std::shared_ptr<std::deque<std::function<bool()>>> steps) {
  Script({[steps] {
    if (!steps->empty() && steps->front()()) steps->pop_front();
    if (!steps->empty()) RunSteps(steps);
  }});
}
