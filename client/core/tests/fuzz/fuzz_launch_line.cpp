// Feeds arbitrary launch lines to the launch-request parser, with and
// without the protocol head, and checks that every text of the parsed
// records stays terminated inside its field.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/CmdLineParseMgr.h"
#include "core/LaunchPlatformData.h"
#include "mirrel/mirrel.h"

namespace {

template <size_t N>
void CheckText(const char (&field)[N]) {
  if (strnlen(field, N) >= N) __builtin_trap();
}

void CheckRequest(const LAUNCH_REQUEST_INFO& request) {
  for (const LAUNCH_CAMERA_INFO& entry : request.cameras) {
    const TASK_BEGIN_INFO& c = entry.camera;
    CheckText(c.indexCode);
    CheckText(c.cameraName);
    CheckText(c.decoderTag);
    CheckText(c.platformAddress);
    CheckText(c.ticket);
    CheckText(c.loginName);
    CheckText(c.loginPassword);
    CheckText(c.entryExtra);
    CheckText(c.entrySubCode);
  }
  const LAUNCH_PLATFORM_DATA data = GetLaunchPlatformData();
  CheckText(data.storageAddress);
  CheckText(data.storageUser);
  CheckText(data.storagePassword);
  CheckText(data.wsAddress);
  CheckText(data.platformUser);
  CheckText(data.platformData);
  CheckText(data.archiveCode);
}

void Parse(const std::string& line) {
  LAUNCH_REQUEST_INFO request;
  int changed = 0;
  CCmdLineParseMgr::GetInstance()->ParseCmdLine(line, &request, &changed);
  if (changed != 0 && changed != 1) __builtin_trap();
  CheckRequest(request);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Logging would only slow the run down. The key is this target's own, so
  // the seeds' encrypted items decrypt and the steps behind them are reached.
  const auto properties = std::filesystem::temp_directory_path() / "fuzz_launch_line.properties";
  std::ofstream(properties) << "log4j.rootLogger=OFF\n";
  mirrel_open(properties.c_str());
  setenv("KAVREL_LAUNCH_KEY_FILE", FUZZ_LAUNCH_KEY_FILE, 1);
  // A "pelmora" line may name any gateway: every request goes to a proxy
  // on a closed local port, so none waits on a name lookup or a far host.
  setenv("https_proxy", "http://127.0.0.1:9", 1);
  setenv("http_proxy", "http://127.0.0.1:9", 1);
  unsetenv("no_proxy");
  unsetenv("NO_PROXY");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  Parse(line);
  Parse("QorKavrel://" + line);
  return 0;
}
