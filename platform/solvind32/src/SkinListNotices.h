// The records of the list notifications (3200) a form has posted. A record
// stays valid while its message is queued, however many others follow, and
// after it was handled until its list has sent 64 further records, so a page
// that reads a record late still finds it and a busy list never grows
// without bound.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>

#include "solvind32/Solvind32.h"

class SkinListNotices {
 public:
  static constexpr uint64_t kKeptAfterHandling = 64;

  // A new record for `list`, counted as queued until Handled.
  SKIN_LIST_NOTIFY* Add(const CSkinCtrl* list);
  // The message carrying `record` has been handled (records of others are ignored).
  void Handled(const SKIN_LIST_NOTIFY* record);
  size_t Count() const { return records_.size(); }

 private:
  struct Entry {
    const CSkinCtrl* list;  // identity only: never followed
    uint64_t serial;        // the list's count of records at this one
    bool queued;
    std::unique_ptr<SKIN_LIST_NOTIFY> record;
  };
  void Trim();

  std::deque<Entry> records_;
  std::map<const CSkinCtrl*, uint64_t> sent_;
};
