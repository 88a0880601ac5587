/*
 * Walks the icon row of a window from left to right and answers which slot, if any, the point lies
 * in. Select skips kinds whose state bits are absent, so a slot's place depends on how many kinds
 * before it are present. The alarm slot alone goes on to AlarmText, which clears isKey when its
 * answer is a name and not a key.
 */
#include "StateTip.h"

#include "LayoutVariant.h"
#include "codepage/codepage.h"

namespace {

std::string AlarmText(const LayoutWndInfo& wnd, int alarmMode, const std::map<int, std::string>& names,
                      bool& isKey) {
  if (alarmMode == 1) {
    isKey = false;
    return codepage::FromWide(wnd.alarmKeywords, codepage::CP_ACP);
  }
  if (alarmMode != 0) return "";
  // Named levels come from the settings file, which the earlier build has not.
  if (!LayoutVariant::kEarlier && (wnd.alarm & ~0xFF) == 0x300) {
    // Even a level without a name is no key: 0x305 looks up 5 and gives an empty text when 5 is
    // not there.
    isKey = false;
    auto it = names.find(wnd.alarm & 0xFF);
    return it == names.end() ? "" : it->second;
  }
  switch (wnd.alarm) {
    case 0: return "LANTW_LY_TIPS_ALARM_HIGH";
    case 1: return "LANTW_LY_TIPS_ALARM_MID";
    case 2: return "LANTW_LY_TIPS_ALARM_LOW";
    default: return "LANTW_LY_TIPS_ALARM_UNKNOWN";
  }
}

}  // namespace

std::string StateTip::Select(const LayoutWndInfo& wnd, const RECT& rect, int x, int y, int alarmMode,
                             const std::map<int, std::string>& alarmNames, bool& isKey, bool cruise) {
  isKey = true;
  if (wnd.IsDisabled() || wnd.state == 1) return "";
  const int top = rect.top + 2;
  if (y >= top + kSlot) return "";
  struct Kind {
    int bits;
    const char* key;  // null: the alarm; "" a slot without a tip
  };
  // The order is that of the slots. Either bit of a pair is enough for its slot.
  static constexpr Kind kKinds[] = {{0x100 | 0x4, nullptr},
                                    {0x200 | 0x8, "LANTW_LY_TIPS_PREVIEW"},
                                    {0x400 | 0x10, "LANTW_LY_TIPS_PLAYBACK"},
                                    {0x20, "LANTW_LY_TIPS_DESKTOP"},
                                    {0x4000, ""},
                                    {0x1000, "LANTW_LY_TIPS_SOUND"},
                                    {0x8000, "LANTW_LY_TIPS_PLAN_PB"},
                                    {0x800 | 0x40, "LANTW_LY_TIPS_CYCLE"}};
  int left = rect.left + 2;
  for (const Kind& k : kKinds) {
    if ((wnd.state & k.bits) == 0 || (k.bits == 0x4000 && !cruise)) continue;
    if (LayoutVariant::kEarlier && (k.bits == 0x4000 || k.bits == 0x8000)) continue;  // neither icon is drawn there
    // The borders do not count: with state 0x204 the slots start at left + 2 and left + 28, so
    // left + 30 is the preview and left + 28 is nothing.
    if (left < x && x < left + kSlot && top < y && y < top + kSlot) {
      return k.key ? std::string(k.key) : AlarmText(wnd, alarmMode, alarmNames, isKey);
    }
    left += kSlot + 2;
  }
  return "";
}
