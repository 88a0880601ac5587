// A unit of work for a ThreadLoop. The loop owns a posted task and deletes
// it once it has run or been cleared.
#pragma once

namespace ossimar {

class Runable {
 public:
  virtual ~Runable() = default;
  virtual void Run() = 0;
};

}  // namespace ossimar
