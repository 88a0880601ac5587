// A stand-in for the tool-check control's listener, run as a second process
// by the channel tests. It makes the notice event and answers commands read
// line by line from stdin:
//   wait <ms>   wait for a notice; "text <length>" (text copied to the file
//               named on the command line) or "timeout"
//   hold        take the block mutex and keep it; "held"
//   release     give it back; "released"
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "winapi/sharedmem.h"
#include "winapi/winbase.h"
#include "wobrel/Wobrel.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, wobrel::kEventName);
  HANDLE mutex = CreateMutexA(nullptr, FALSE, wobrel::kMutexName);
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      wobrel::kBlockSize, wobrel::kBlockName);
  auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  if (event == 0 || mutex == 0 || view == nullptr) return 3;
  std::cout << "ready" << std::endl;
  std::string command;
  while (std::cin >> command) {
    if (command == "wait") {
      unsigned ms = 0;
      std::cin >> ms;
      if (WaitForSingleObject(event, ms) != WAIT_OBJECT_0) {
        std::cout << "timeout" << std::endl;
        continue;
      }
      WaitForSingleObject(mutex, INFINITE);
      size_t length = strnlen(view, wobrel::kMaxText);
      std::ofstream(argv[1], std::ios::binary | std::ios::trunc).write(view, static_cast<std::streamsize>(length));
      ReleaseMutex(mutex);
      std::cout << "text " << length << std::endl;
    } else if (command == "hold") {
      WaitForSingleObject(mutex, INFINITE);
      std::cout << "held" << std::endl;
    } else if (command == "release") {
      ReleaseMutex(mutex);
      std::cout << "released" << std::endl;
    }
  }
  return 0;
}
