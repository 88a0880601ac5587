// The earlier library's cruise window records and the engine's own: one
// window of one cell, whose id is the window's index.
#pragma once

#include "Ambrevo.h"

class CruiseRecords {
 public:
  // An index >= 1 travels in the cell ids, where the engine takes it as chosen.
  static CruiseWndInfo ToEngine(const earlier::CruiseWndInfo& record);
  static CruiseWndList ToEngine(const earlier::CruiseWndList& list);
  static earlier::CruiseWndInfo FromEngine(const CruiseWndInfo& info);
  static earlier::CruiseWndList FromEngine(const CruiseWndList& list);
};
