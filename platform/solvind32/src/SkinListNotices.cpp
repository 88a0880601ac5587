/*
 * Owns notification records on the heap, so their addresses hold while the queue changes; adding
 * or handling one also drops expired ones.
 */
#include "SkinListNotices.h"

#include <algorithm>

SKIN_LIST_NOTIFY* SkinListNotices::Add(const CSkinCtrl* list) {
  const uint64_t serial = ++sent_[list];
  records_.push_back(Entry{list, serial, true, std::make_unique<SKIN_LIST_NOTIFY>()});
  SKIN_LIST_NOTIFY* record = records_.back().record.get();
  Trim();
  return record;
}

void SkinListNotices::Handled(const SKIN_LIST_NOTIFY* record) {
  auto it = std::find_if(records_.begin(), records_.end(),
                         [record](const Entry& e) { return e.record.get() == record; });
  if (it == records_.end()) return;
  it->queued = false;
  Trim();
}

void SkinListNotices::Trim() {
  std::erase_if(records_, [this](const Entry& e) {
    // A handled record with serial 10 goes once its list's count reaches 74; queued ones stay.
    return !e.queued && sent_[e.list] - e.serial >= kKeptAfterHandling;
  });
}
