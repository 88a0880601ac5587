/*
 * Converts cruise window records between the earlier interface, where a record describes one cell,
 * and the engine's form, which keeps lists of cell values. The list overloads convert element by
 * element and keep the order.
 */
#include "CruiseRecords.h"

CruiseWndInfo CruiseRecords::ToEngine(const earlier::CruiseWndInfo& record) {
  CruiseWndInfo info;
  info.pos = record.pos;
  info.cellIds = {record.index};
  info.bindIds = {record.bindId};
  // No area is passed on, and neither is the record's key.
  info.areaIds = {-1};
  info.planNumbers = {record.cycleNumber};
  return info;
}

CruiseWndList CruiseRecords::ToEngine(const earlier::CruiseWndList& list) {
  CruiseWndList out;
  for (const earlier::CruiseWndInfo& record : list) out.push_back(ToEngine(record));
  return out;
}

earlier::CruiseWndInfo CruiseRecords::FromEngine(const CruiseWndInfo& info) {
  earlier::CruiseWndInfo record;
  record.key = info.key;
  record.pos = info.pos;
  // Only the first cell survives; an empty list leaves the field's default.
  if (!info.cellIds.empty()) record.index = info.cellIds[0];
  if (!info.bindIds.empty()) record.bindId = info.bindIds[0];
  if (!info.planNumbers.empty()) record.cycleNumber = info.planNumbers[0];
  return record;
}

earlier::CruiseWndList CruiseRecords::FromEngine(const CruiseWndList& list) {
  earlier::CruiseWndList out;
  for (const CruiseWndInfo& info : list) out.push_back(FromEngine(info));
  return out;
}
