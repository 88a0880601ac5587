// Plays the worker's part for the picture tests: sends one snapshot record
// (WM_COPYDATA, dwData 3) to a window from a process of its own.
//   pictures_snap_sender <window> <kind> <partner> <full path> <thumbnail> <begin> <end> <camera>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "protocol/WorkResultInfo.h"
#include "winapi/winuser.h"

int main(int argc, char** argv) {
  if (argc != 9) return 2;
  SNAP_FILE_INFO info;
  info.clipFlag = std::atoi(argv[2]);
  info.taskId = std::atoi(argv[3]);
  std::snprintf(info.folder, sizeof info.folder, "%s", argv[4]);
  std::snprintf(info.fileName, sizeof info.fileName, "%s", argv[5]);
  info.beginTime = std::atoi(argv[6]);
  info.endTime = std::atoi(argv[7]);
  std::snprintf(info.camera, sizeof info.camera, "%s", argv[8]);
  COPYDATASTRUCT data;
  data.dwData = 3;
  data.cbData = sizeof(info);
  data.lpData = &info;
  HWND window = static_cast<HWND>(std::strtoul(argv[1], nullptr, 10));
  return SendMessageA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)) == 1 ? 0 : 1;
}
