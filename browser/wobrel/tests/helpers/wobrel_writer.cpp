// A stand-in for the client's pages, run as a second process: writes the
// text given on the command line through the channel and prints "1" when it
// was written and announced, "0" when not.
#include <cstdio>

#include "wobrel/Wobrel.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  int slot = Client_GetHandle();
  bool written = slot >= 0 && Client_WriteToActiveX(static_cast<unsigned>(slot), argv[1]);
  if (slot >= 0) Client_FreeHandle(static_cast<unsigned>(slot));
  std::printf("%d\n", written ? 1 : 0);
  return written ? 0 : 1;
}
