// The client program: a web page starts it through its URL protocol with a
// launch request on the command line.
#include <unistd.h>

#include "app/MainUIApp.h"
#include "core/MainUIDlg.h"
#include "mirrel/mirrel.h"
#include "winapi/process.h"

int main() {
  int code = 0;
  {
    CMainUIApp app;
    code = AfxWinMain(GetCommandLineA());
  }
  if (CMainUIDlg::TaskThreadAbandoned()) {
    // A play task is still inside a platform call: end without running the
    // static destructors it may still reach.
    mirrel_close();
    _exit(code);
  }
  return code;
}
