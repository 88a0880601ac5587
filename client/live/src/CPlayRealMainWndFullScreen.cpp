// The live page's own share of full screen: its button shows the state and
// its toolbar hides itself after a while in full screen; in the reduced
// multi-camera layout with an unfixed toolbar it goes on doing so afterwards.
#include "live/CPlayRealMainWnd.h"
#include "solvind32/Solvind32.h"

void CPlayRealMainWnd::OnFullScreenChange(bool on) {
  if (m_pFullScreenBtn) SkinCtrl_SetCheck(m_pFullScreenBtn, on ? 1 : 0);
  if (on || !ToolBarAutoHides()) StartToolBarTimer(on);
  if (!on) ShowToolBar(true);
}
