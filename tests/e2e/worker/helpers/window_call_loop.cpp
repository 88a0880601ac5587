// A process busy in the window layer: asks about the window given as its
// argument over and over, prints "ready" after the first answer and goes on
// until it is killed.
#include <cstdio>
#include <cstdlib>

#include "winapi/windows.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const auto hwnd = static_cast<HWND>(std::strtoul(argv[1], nullptr, 10));
  std::printf("ready %d\n", IsWindow(hwnd) ? 1 : 0);
  std::fflush(stdout);
  for (;;) IsWindow(hwnd);
}
