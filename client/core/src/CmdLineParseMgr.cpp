/*
 * Recognises a launch command line by its protocol head, finds its version tag and hands the text
 * behind the head to the parser for that tag. Platform data shared between launches remembers the
 * previous tag and application type, which lets ParseProtocol report a change to the caller. That
 * data is touched under its lock, and the lock is given back before a parser runs, since
 * SetHostWindow, which a parser may call, takes it again.
 */
#include "core/CmdLineParseMgr.h"

#include "LaunchLog.h"
#include "core/CmdLineSyntax.h"
#include "core/LaunchPlatformData.h"
#include "winapi/winuser.h"

namespace {

// Just these two spellings are accepted. They have the same length, which lets ParseProtocol skip
// either one by the size of this one.
const char kHead[] = "QorKavrel://";
const char kHeadLower[] = "qorkavrel://";
const char kTagKey[] = "VersionTag";
const char kGatewayTag[] = "pelmora";
const char kDolvexTag[] = "DOLVEX1.0";

// The one place that asks the window layer whether a handle names a window.
bool IsExistingWindow(HWND window) { return ::IsWindow(window) != FALSE; }

// The tag starts one character behind the key, whatever that character is,
// and ends before the next ';'; without a ';' behind it the tag is empty.
std::string FindVersionTag(const std::string& cmdLine) {
  const size_t key = cmdLine.find(kTagKey);
  if (key == std::string::npos) return std::string();
  // In "VersionTag:DOLVEX1.0;" the key is at 0, so the tag starts at 11 and ends before the ";" at
  // 20.
  const size_t start = key + sizeof(kTagKey);  // key length plus the skipped character
  if (start > cmdLine.size()) return std::string();
  const size_t end = cmdLine.find(';', start);
  if (end == std::string::npos) return std::string();
  return cmdLine.substr(start, end - start);
}

}  // namespace

CCmdLineParseMgr* CCmdLineParseMgr::GetInstance() {
  static CCmdLineParseMgr instance;
  return &instance;
}

void CCmdLineParseMgr::SetHostWindow(const std::string& value) {
  const HWND window = static_cast<HWND>(LaunchAtoi(value));
  // The check serves the log alone; the handle is stored either way.
  if (!IsExistingWindow(window)) {
    // "===>无效的父窗口句柄 hWnd[%d]"
    LAUNCH_LOG(MIRREL_INFO, "CCmdLineParseMgr::SetHostWindow",
               "===>\xce\xde\xd0\xa7\xb5\xc4\xb8\xb8\xb4\xb0\xbf\xda\xbe\xe4\xb1\xfa hWnd[%d]",
               static_cast<int>(window));
  }
  CLaunchPlatformLock lock;
  lock.Data().hostWindow = window;
}

int CCmdLineParseMgr::ParseCmdLine(const std::string& cmdLine, LAUNCH_REQUEST_INFO* request, int* tagChanged) {
  return ParseProtocol(cmdLine, request, tagChanged);
}

int CCmdLineParseMgr::ParseProtocol(const std::string& cmdLine, LAUNCH_REQUEST_INFO* request, int* tagChanged) {
  // The change flag is only ever raised here, never cleared, so the caller has to set it to 0
  // first.
  if (request == nullptr || tagChanged == nullptr) return 0;
  size_t head = cmdLine.find(kHead);
  if (head == std::string::npos) head = cmdLine.find(kHeadLower);
  if (head == std::string::npos) {
    LAUNCH_LOG(MIRREL_ERROR, "CCmdLineParseMgr::ParseProtocol", "ParseProtocol fail Protocol head not find[%s]",
               MaskCmdLine(cmdLine).c_str());
    return 0;
  }
  const std::string tag = FindVersionTag(cmdLine);
  request->versionTag = tag;
  const std::string body = cmdLine.substr(head + sizeof(kHead) - 1);

  std::string previousAppType;
  {
    CLaunchPlatformLock lock;
    LAUNCH_PLATFORM_DATA& data = lock.Data();
    // "pelmora" and "DOLVEX1.0" are one platform generation.
    const std::string generation = tag == kGatewayTag ? std::string(kDolvexTag) : tag;
    if (generation != data.previousVersionTag) *tagChanged = 1;
    // Saved and cleared before parsing so that the comparison at the end sees what this command
    // line brought. A line without an application type after one that had it therefore counts as a
    // change.
    previousAppType = data.appType;
    data.appType.clear();
    data.previousVersionTag = tag;
  }

  bool appTypeMatters = false;
  if (tag == "KETMO2.0") {
    ParseCommandLineKETMO2_0(body, request);
  } else if (tag == "KETMO1.X") {
    ParseCommandLineKETMO1_X(body, request);
  } else if (tag == "RAVUN1.0") {
    ParseCommandLineRAVUN1_0(body, request);
  } else if (tag == "KETMO1.4EX") {
    LAUNCH_LOG(MIRREL_INFO, "CCmdLineParseMgr::ParseProtocol", "Parse ketmo 1.4 EX version");
    ParseCommandLineKETMO2_0(body, request);
  } else if (tag == kDolvexTag) {
    ParseCommandLineDOLVEX1_0(body, request);
    appTypeMatters = true;
  } else if (tag == kGatewayTag) {
    ParseCommandLinePelmora(body, request);
    appTypeMatters = true;
  }
  if (appTypeMatters && GetLaunchPlatformData().appType != previousAppType) *tagChanged = 1;
  // Says that the head was found. A tag with no parser also gives 1, with the version tag filled
  // in, and the parsers' own results are not passed on.
  return 1;
}
