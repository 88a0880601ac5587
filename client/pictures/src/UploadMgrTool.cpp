// The case-assistant half of the upload manager.
#include <cstdio>
#include <ctime>

#include "common/ProtocolHelpers.h"
#include "common/StringConv.h"
#include "core/LaunchPlatformData.h"
#include "core/TaskInfoMgr.h"
#include "mirrel/mirrel.h"
#include "pictures/CaseDocuments.h"
#include "pictures/PictureText.h"
#include "pictures/PicturesNotice.h"
#include "pictures/ToolLauncher.h"
#include "pictures/UploadMgr.h"

namespace {

// Passed to RegisteredProgram by RunUploadTool, which reads the assistant's executable from the
// command registered under this key.
constexpr const char* kAssistantKey = "Ebrolt\\shell\\open\\command";

// Zero is the only value sent as pic; every other kind goes out as vid.
const char* KindText(int kind) { return kind == 0 ? "pic" : "vid"; }

}  // namespace

// withData, taken once from the launch data, drives the -f, -mp and -dt arguments together, so
// they must change together. A lone item without platform data gives -f:5, plate=0 and -dt:0; with
// platform data the same item gives -f:6, plate=1 and -dt:1.
std::vector<std::string> CUploadMgr::LabelToolArguments(const std::string& jobName, const PICLIST_ITEM_INFO& item,
                                                        const PICLIST_ITEM_INFO* partner,
                                                        const std::string& descriptor, int index, int total) {
  LAUNCH_PLATFORM_DATA launch = GetLaunchPlatformData();
  const bool withData = launch.platformData[0] != '\0';
  std::vector<std::string> args;
  args.push_back("-i:" + jobName);
  // A partner alone is enough for 6, even though -mp and -dt then still report no platform data.
  args.push_back(partner != nullptr || withData ? "-f:6" : "-f:5");
  args.push_back("-s:" + JoinFilePath(item.folder, item.fileName));
  args.push_back(std::string("-st:") + KindText(item.kind));
  if (partner != nullptr) {
    args.push_back("-b:" + JoinFilePath(partner->folder, partner->fileName));
    args.push_back(std::string("-bt:") + KindText(partner->kind));
  }
  args.push_back(StoragePart());
  args.push_back("-m:" + descriptor);
  args.push_back(withData ? std::string("-mp:plate=1&type=2&url=") + launch.platformData : "-mp:plate=0&type=0");
  // The position is written as received, so index 2 of total 5 becomes -n:2/5.
  args.push_back("-n:" + std::to_string(index) + "/" + std::to_string(total));
  args.push_back(withData ? "-dt:1" : "-dt:0");
  return args;
}

// Without a storage address the part shrinks to type=0, with neither port nor login. With an
// address it carries exactly one form of login: the token if there is one, otherwise user and
// password.
std::string CUploadMgr::StoragePart() {
  LAUNCH_PLATFORM_DATA launch = GetLaunchPlatformData();
  if (launch.storageAddress[0] == '\0') return "-sp:plate=0&type=0";
  std::string part = std::string("-sp:plate=0&type=1&ip=") + launch.storageAddress +
                     "&port=" + std::to_string(launch.storagePort);
  if (launch.storageToken[0] != '\0') return part + "&token=" + launch.storageToken;
  // The case assistant reads the login from its command line only.
  return part + "&user=" + launch.storageUser + "&pswd=" + launch.storagePassword;
}

// Returns -1 for a null item and -2 when the descriptor cannot be opened; after that the result is
// RunUploadTool's, which has a -2 of its own for a program missing from disk.
int CUploadMgr::StartLabelTool(const PICLIST_ITEM_INFO* item, const PICLIST_ITEM_INFO* partner, std::string jobName,
                               int index, int total) {
  if (item == nullptr) return -1;
  TASK_BEGIN_INFO camera;
  CTaskInfoMgr::GetInstance()->GetTaskInfoByCode(item->indexCode, camera);
  const std::string full = JoinFilePath(item->folder, item->fileName);
  const std::string descriptor = full + ".xml";
  // The label has to be read before the fopen below, because w+ empties the same descriptor file.
  std::string text = BuildLabelToolParam(*item, partner, camera, ReadLabelElement(descriptor));
  FILE* file = std::fopen(LocalPath(descriptor).c_str(), "w+");
  if (file == nullptr) return -2;
  std::fwrite(text.data(), 1, text.size(), file);
  // Closing flushes the text to the file before the tool is started with this path in its -m
  // argument.
  std::fclose(file);
  if (jobName.empty()) jobName = LocalTimeStamp("YOSTR_");
  return RunUploadTool(LabelToolArguments(jobName, *item, partner, descriptor, index, total));
}

// Returns 0 once the program is started, -3 when the key cannot be opened or names no executable,
// -2 when the named file is not there, and -4 when the start fails.
int CUploadMgr::RunUploadTool(const std::vector<std::string>& arguments) {
  // The list can hold the storage token or password from StoragePart; the log takes the text made
  // by ArgumentsForLog, not the raw list.
  mirrel_write(MIRREL_TRACE, "MainUI", "<%d>\t<%s>,cmd[%s].", __LINE__, "RunUploadTool",
               ArgumentsForLog(arguments).c_str());
  bool opened = false;
  bool hasExe = false;
  std::string program = RegisteredProgram(kAssistantKey, &opened, &hasExe);
  if (!opened) {
    ShowPicturesNotice(Utf8ToAnsi("未安装棠晔！"));
    return -3;
  }
  if (!hasExe) return -3;
  if (!IsFileExist(program.c_str(), true)) {
    ShowPicturesNotice(Utf8ToAnsi("未找到栖卷，请确认棠晔是否安装！"));
    return -2;
  }
  return StartProgram(program, arguments) ? 0 : -4;
}
