// The second process of the kernel, process and registry tests.
//
//   ProcessTestChild hold-mutex <mutex> <ready event>
//       owns the named mutex, sets the event, then waits to be killed
//   ProcessTestChild hold-block <block> <bytes> <fill byte> <ready event>
//       makes or opens the named block, fills it, sets the event, waits
//   ProcessTestChild set-event <event>
//   ProcessTestChild reg-set <HKCU sub-key> <value name> <text>
//   ProcessTestChild sleep
//   ProcessTestChild exists <mutex|event|section> <name>
//       ends with 0 when an object of that kind and name exists, else 1
//   ProcessTestChild find-window <title>
//       ends with 0 when FindWindowA finds a window of that title, else 1
//   ProcessTestChild run <program> [<argument>...]
//       starts the program with CreateProcessA (arguments without blanks or
//       quotes), prints "started <pid>" and ends
// With PROCESS_TEST_ARGV_OUT set it only writes its arguments and its
// command line to that file (each as a 4-byte length and the bytes) and
// ends. Every waiting mode ends by itself after 60 s.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "winapi/kernel.h"
#include "winapi/process.h"
#include "winapi/registry.h"
#include "winapi/sharedmem.h"
#include "winapi/winuser.h"

namespace {

void WriteItem(FILE* out, const char* bytes) {
  uint32_t length = static_cast<uint32_t>(strlen(bytes));
  fwrite(&length, sizeof length, 1, out);
  fwrite(bytes, 1, length, out);
}

int DumpArguments(const char* path, int argc, char** argv) {
  FILE* out = fopen(path, "wb");
  if (out == nullptr) return 2;
  for (int i = 0; i < argc; ++i) WriteItem(out, argv[i]);
  WriteItem(out, GetCommandLineA());
  return fclose(out) == 0 ? 0 : 2;
}

int SetNamedEvent(const char* name) {
  HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, name);
  if (event == 0) return 3;
  SetEvent(event);
  CloseHandle(event);
  return 0;
}

int ObjectExists(const std::string& kind, const char* name) {
  HANDLE object = 0;
  if (kind == "mutex") object = OpenMutexA(SYNCHRONIZE, FALSE, name);
  if (kind == "event") object = OpenEventA(SYNCHRONIZE, FALSE, name);
  if (kind == "section") object = OpenFileMappingA(FILE_MAP_READ, FALSE, name);
  if (object == 0) return 1;
  CloseHandle(object);
  return 0;
}

int Run(int argc, char** argv) {
  std::string line = std::string("\"") + argv[2] + "\"";
  for (int i = 3; i < argc; ++i) line += std::string(" ") + argv[i];
  PROCESS_INFORMATION info{};
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return 1;
  std::printf("started %lu\n", static_cast<unsigned long>(info.dwProcessId));
  std::fflush(stdout);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return 0;
}

[[noreturn]] void WaitToBeKilled() {
  sleep(60);
  _exit(4);
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* out = getenv("PROCESS_TEST_ARGV_OUT")) return DumpArguments(out, argc, argv);
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "hold-mutex" && argc == 4) {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, argv[2]);
    if (mutex == 0 || WaitForSingleObject(mutex, 10000) != WAIT_OBJECT_0) return 1;
    if (SetNamedEvent(argv[3]) != 0) return 1;
    WaitToBeKilled();
  }
  if (mode == "hold-block" && argc == 6) {
    DWORD bytes = static_cast<DWORD>(atoi(argv[3]));
    HANDLE block = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, bytes, argv[2]);
    void* view = block != 0 ? MapViewOfFile(block, FILE_MAP_ALL_ACCESS, 0, 0, 0) : nullptr;
    if (view == nullptr) return 1;
    memset(view, atoi(argv[4]), bytes);
    if (SetNamedEvent(argv[5]) != 0) return 1;
    WaitToBeKilled();
  }
  if (mode == "set-event" && argc == 3) return SetNamedEvent(argv[2]);
  if (mode == "reg-set" && argc == 5) {
    HKEY key = 0;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, argv[2], 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != 0) return 1;
    LSTATUS status = RegSetValueExA(key, argv[3], 0, REG_SZ, reinterpret_cast<const BYTE*>(argv[4]),
                                    static_cast<DWORD>(strlen(argv[4]) + 1));
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? 0 : 1;
  }
  if (mode == "sleep") WaitToBeKilled();
  if (mode == "exists" && argc == 4) return ObjectExists(argv[2], argv[3]);
  if (mode == "find-window" && argc == 3) return FindWindowA(nullptr, argv[2]) != 0 ? 0 : 1;
  if (mode == "run" && argc >= 3) return Run(argc, argv);
  return 9;
}
