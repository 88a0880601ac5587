/*
 * Translates PTZ command codes into log texts and posts them as platform log records. LogPtzResult
 * takes a command's result, looks up its entry with PtzLogEntryOf, writes the record through
 * WritePtzOperLog and shows any message text to the user. PtzResultNoticeOf separately picks the
 * window message that suits a result. Table texts are UTF-8 and are converted to GBK on lookup,
 * while names arrive as GBK.
 */
#include "live/PtzOperLog.h"

#include <cstring>

#include "codepage/codepage.h"
#include "core/LaunchPlatformData.h"
#include "core/PlatLogMgr.h"
#include "live/CPlayRealMainWnd.h"
#include "wistrel/Wistrel.h"

namespace {

constexpr char kPtzRight[] = "quelt_010200";
constexpr char kPtzSetRight[] = "quelt_010300";

// One command whose text needs no name. firstCode ends up as both the object type and the business
// code of the log record.
struct FixedEntry {
  int code;
  const char* content;  // UTF-8
  const char* act;      // UTF-8
  const char* firstCode;
};

// A stop code is not always the negated start code: 29 pairs with -29, but trace playback starts
// with 36 and stops with -21, while 21 is the upward move. Look codes up here instead of deriving
// them.
constexpr FixedEntry kFixed[] = {
    {21, "向上移动", "云台控制", kPtzRight},       {22, "向下移动", "云台控制", kPtzRight},
    {23, "向左移动", "云台控制", kPtzRight},       {24, "向右移动", "云台控制", kPtzRight},
    {25, "向左上移动", "云台控制", kPtzRight},     {26, "向右上移动", "云台控制", kPtzRight},
    {27, "向左下移动", "云台控制", kPtzRight},     {28, "向右下移动", "云台控制", kPtzRight},
    {11, "焦距变大", "云台控制", kPtzRight},       {12, "焦距变小", "云台控制", kPtzRight},
    {13, "焦距变近", "云台控制", kPtzRight},       {14, "焦距变远", "云台控制", kPtzRight},
    {15, "光圈变大", "云台控制", kPtzRight},       {16, "光圈变小", "云台控制", kPtzRight},
    {34, "开始轨迹记录", "云台控制", kPtzSetRight}, {35, "停止轨迹记录", "云台控制", kPtzSetRight},
    {29, "开始自动扫描", "云台控制", kPtzRight},   {-29, "停止自动扫描", "云台控制", kPtzRight},
    {36, "开始轨迹回放", "云台控制", kPtzRight},   {-21, "停止轨迹回放", "云台控制", kPtzRight},
    {200, "云台锁定成功", "云台控制", kPtzRight},  {201, "云台解锁", "云台控制", kPtzRight},
    {3, "雨刷打开", "云台控制", kPtzRight},        {-3, "雨刷关闭", "云台控制", kPtzRight},
    {2, "灯光打开", "云台控制", kPtzRight},        {-2, "灯光关闭", "云台控制", kPtzRight},
};

// The preset and cruise codes: their content names the preset or the path.
struct NamedEntry {
  int code;
  const char* format;  // UTF-8, one %s
  const char* act;
  const char* firstCode;
};

constexpr NamedEntry kNamed[] = {
    {8, "设置%s", "设置预置点", kPtzSetRight},
    {39, "调用%s", "调用预置点", kPtzRight},
    {37, "开始巡航：%s", "云台控制", kPtzRight},
    {38, "停止巡航：%s", "云台控制", kPtzRight},
};

// Longest content in bytes, without the terminator.
constexpr size_t kContentMax = 511;

}  // namespace

// Returns false and leaves out untouched for a code in neither table. The name matters only for
// the kNamed codes.
bool PtzLogEntryOf(int code, const std::string& gbkName, PTZ_LOG_ENTRY& out) {
  for (const FixedEntry& e : kFixed) {
    if (e.code != code) continue;
    out = PTZ_LOG_ENTRY{e.firstCode, codepage::Utf8ToGbk(e.act), codepage::Utf8ToGbk(e.content)};
    return true;
  }
  for (const NamedEntry& e : kNamed) {
    if (e.code != code) continue;
    const std::string format = codepage::Utf8ToGbk(e.format);
    const size_t cut = format.find("%s");
    // The name is spliced in rather than passed to a printf call, so a percent sign in it stays
    // literal. Each kNamed format must contain %s, because the cut position is used unchecked.
    std::string content = format.substr(0, cut) + gbkName + format.substr(cut + 2);
    char cut511[kContentMax + 1];
    codepage::CopyField(cut511, sizeof cut511, content.c_str());
    out = PTZ_LOG_ENTRY{e.firstCode, codepage::Utf8ToGbk(e.act), cut511};
    return true;
  }
  return false;
}

PLAT_LOG_INFO MakePtzOperLog(const std::string& firstCode, const std::string& act, const std::string& content,
                             int result, const std::string& objectKey, const std::string& objectValues) {
  const LAUNCH_PLATFORM_DATA launch = GetLaunchPlatformData();
  PLAT_LOG_INFO log;
  log.strIndexCode = objectKey;
  log.strWsIp = std::string(launch.wsAddress, strnlen(launch.wsAddress, sizeof launch.wsAddress));
  log.nWsPort = launch.wsPort;
  log.strUser = std::string(launch.platformUser, strnlen(launch.platformUser, sizeof launch.platformUser));
  log.strOperatorObjectType = firstCode;
  log.strContent = content;
  log.strBusiness = firstCode;
  log.strAct = act;
  log.bObjectGiven = false;
  log.strOperatorObjectValues = objectValues;
  log.nOperateResult = result;
  return log;
}

// The return value is 1 regardless of what becomes of the record, so it does not confirm delivery.
int WritePtzOperLog(const std::string& firstCode, const std::string& act, const std::string& content, int result,
                    const std::string& objectKey, const std::string& objectValues) {
  CPlatLogMgr::GetInstance()->PostPlatLog(MakePtzOperLog(firstCode, act, content, result, objectKey, objectValues));
  return 1;
}

UINT PtzResultNoticeOf(const PTZ_RESULT_INFO& result) {
  const bool cruise = result.command == 37 || result.command == 38;
  // Path 11602 is tested first and wins over the cruise case: command 37 with a text gives
  // kPtzCruiseNotice when path is 0, but kPtzNotice when it is 11602.
  if (result.path == 11602) return CPlayRealMainWnd::kPtzNotice;
  if (result.text[0] != '\0' && cruise) return CPlayRealMainWnd::kPtzCruiseNotice;
  return CPlayRealMainWnd::kPtzOperLog;
}

void LogPtzResult(HWND owner, const PTZ_RESULT_INFO& result) {
  PTZ_LOG_ENTRY entry;
  const std::string name(result.description, strnlen(result.description, sizeof result.description));
  // Only results with path 0 and a known command are logged, always with result 0. The message
  // text below is shown either way, so a failure can still reach the user.
  if (result.path == 0 && PtzLogEntryOf(result.command, name, entry))
    WritePtzOperLog(entry.firstCode, entry.act, entry.content, 0,
                    std::string(result.cameraIndexCode, strnlen(result.cameraIndexCode, sizeof result.cameraIndexCode)),
                    name);
  if (result.text[0] != '\0') InfoCtrlShow(owner, 5, std::string(result.text, strnlen(result.text, sizeof result.text)).c_str());
}
