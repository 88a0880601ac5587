// The resume file of the playback page, read at creation and offered on the
// first playback request.
#include "core/MainUIDlg.h"

void CMainUIDlg::LoadReplayFile() {}

int CMainUIDlg::ResumeReplay() { return 0; }
