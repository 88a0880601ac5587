// The client program: a web page starts it through its URL protocol with a
// launch request on the command line.
#include <unistd.h>

#include "app/MainUIApp.h"
#include "core/MainUIDlg.h"
#include "core/PlatLogMgr.h"
#include "mirrel/mirrel.h"
#include "winapi/process.h"

int main() {
  int code = 0;
  {
    CMainUIApp app;
    code = AfxWinMain(GetCommandLineA());
    // The operation records of the last actions (a close stops the playback
    // it closes) are written now, while everything they use is alive; the
    // main dialog may have done so already, the compact player never does.
    CPlatLogMgr::ReleaseInstance();
  }
  if (CMainUIDlg::TaskThreadAbandoned() || CPlatLogMgr::WriterLeftBehind()) {
    // A play task or an operation record is still inside a platform call:
    // end without running the static destructors it may still reach.
    mirrel_close();
    _exit(code);
  }
  return code;
}
