// Brisquel: the support engineer's debug tool beside the client.
#include "CBrisquelDlg.h"
#include "solvind32/Solvind32.h"

int main() {
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  if (OpenSkinA("skin\\Brisquel\\Brisquel.dui", "skin\\Brisquel\\Brisquel.skn", 0, 0, 0) == nullptr) return 1;
  CBrisquelDlg dialog;
  dialog.DoModal();
  FreeSkin();
  return 0;
}
