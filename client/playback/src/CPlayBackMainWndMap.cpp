// The map texts: which cameras the cells show, for the web page's map. Each
// text goes to the page's control through the tool-check channel and, as
// JSON, to the main dialog for its WebSocket.
#include <json/json.h>

#include "codepage/codepage.h"
#include "common/StringConv.h"
#include "core/LaunchPlatformData.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "mirrel/mirrel.h"
#include "playback/CPlayBackMainWnd.h"
#include "playback/PlayBackText.h"
#include "protocol/PlayCtrlParams.h"
#include "wobrel/Wobrel.h"

using playback_text::Field;

namespace {

// The main dialog gets a pointer to the JSON text in WPARAM. That text is a local string of
// SendMapText, so the message must be sent and not posted.
constexpr UINT kWebSocketSend = 11074;

// Gates the highlight texts only; the grid track texts go out whatever the platform is. Either the
// version tag or the application type is enough.
bool HighlightsWanted() {
  return GetPreviousVersionTag() == "RAVUN1.0" || CLaunchPlatformLock().Data().appType == "ravun";
}

}  // namespace

// The cell bar's map link: the worker links the playing cell's camera on the
// map and answers the main dialog.
void CPlayBackMainWnd::AddImpact(int cell) {
  // An index that does not resolve, or a cell that is not playing, ends here without a command.
  cell = ResolveCell(cell);
  if (cell < 0 || !m_grid.IsCellPlaying(cell)) return;
  TASK_BEGIN_INFO camera;
  m_grid.GetCellInfo(cell, camera);
  CELL_IMPACT_PARAM impact;
  impact.windowKey = PlaybackWndKey(cell);
  // Window handles carry only 32 significant bits on Windows, so the narrowing loses nothing even
  // in a 64-bit process.
  impact.mainWnd = static_cast<uint32_t>(MainDialog());
  codepage::CopyField(impact.indexCode, Field(camera.indexCode));
  CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_ADD_IMPACT, &impact, sizeof impact);
}

void CPlayBackMainWnd::OpenToolCheck() { m_nToolCheck = Client_GetHandle(); }

// The value -1 means that no handle is held. Resetting it after the release makes a second call
// harmless.
void CPlayBackMainWnd::CloseToolCheck() {
  if (m_nToolCheck != -1) Client_FreeHandle(static_cast<unsigned>(m_nToolCheck));
  m_nToolCheck = -1;
}

// Delivers one text by both routes. If the control cannot be reached this is only logged, and the
// main dialog still gets the JSON.
void CPlayBackMainWnd::SendMapText(const std::string& gbkText, const char* type, const char* failLog) {
  // The sign test comes first, so a negative handle is never cast to unsigned and passed on.
  if (m_nToolCheck < 0 || !Client_WriteToActiveX(static_cast<unsigned>(m_nToolCheck), gbkText.c_str()))
    mirrel_write(MIRREL_ERROR, "MainUI", "<%d>\t<%s>,%s", __LINE__, "CPlayBackMainWnd::SendMapText", failLog);
  Json::Value comment;
  comment["commenttype"] = type;
  // JSON text is built in UTF-8, so the text is converted on the way in and the finished document
  // is converted back below.
  comment["context"] = AnsiToUtf8(gbkText);
  Json::Value root;
  root["comment"] = comment;
  Json::StreamWriterBuilder writer;
  // An empty indentation makes the writer put the whole document on one line.
  writer["indentation"] = "";
  const std::string json = Utf8ToAnsi(Json::writeString(writer, root));
  ::SendMessageA(MainDialog(), kWebSocketSend, reinterpret_cast<WPARAM>(json.c_str()), 0);
}

// With keepPlace 0 the camera is first moved to cell 0; otherwise it is reported from where it
// stands. Nothing is sent for a cell without a valid camera.
void CPlayBackMainWnd::OnGridTrack(int cell, int keepPlace) {
  if (!HasGrid() || !PlayBackPageModel::IsCell(cell)) return;
  if (keepPlace == 0 && cell != 0) {
    // The grid, the model's state and time, the worker's windows and the time bar's tracks must
    // all swap the same pair, or a cell would show one camera and steer another.
    m_grid.SwapCells(0, cell);
    std::swap(m_model.Cell(0).state, m_model.Cell(cell).state);
    std::swap(m_model.Cell(0).currentTime, m_model.Cell(cell).currentTime);
    // Both window keys travel packed in a single 32-bit value.
    const int32_t value = MakeSwapWndParam(PlaybackWndKey(cell), PlaybackWndKey(0));
    CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_SWAP_WND, &value, sizeof value);
    m_timeBar.SwapTracks(0, cell);
    // The camera now sits in cell 0, so the text below must be built from there.
    cell = 0;
  }
  TASK_BEGIN_INFO camera;
  m_grid.GetCellInfo(cell, camera);
  if (!camera.valid) return;
  const std::string text = "Type:PlayBackGridTrack9;IndexCode:" + Field(camera.indexCode) + ";PlayTime:" +
                           std::to_string(m_model.Cell(cell).currentTime) + ";";
  mirrel_write(MIRREL_INFO, "MainUI", "<%d>\t<%s>,%s", __LINE__, "CPlayBackMainWnd::OnGridTrack", text.c_str());
  SendMapText(text, "PlayBackGridTrack9", "playback grid track wirte to activex fail!");
}

// Window numbers in the text count from 1, so cell 0 is reported as IndexWnd 1. Layout 3 sends no
// highlights.
void CPlayBackMainWnd::OnHighlightGIS(int cell) {
  if (m_nLayoutKey == 3 || !HighlightsWanted() || !HasGrid() || !m_grid.GetCell(cell)) return;
  TASK_BEGIN_INFO camera;
  m_grid.GetCellInfo(cell, camera);
  SendMapText("Type:HighLightPoint;IndexCode:" + Field(camera.indexCode) + ";IndexWnd:" + std::to_string(cell + 1) + ";",
              "HighLightPoint", "playback highlight point wirte to activex fail!");
}

// The time bar's window serves as the sign that the page has been built; before that nothing is
// sent. OnClick also calls this when a layout button is pressed.
void CPlayBackMainWnd::OnCloseGridTrack() {
  if (!m_timeBar.GetSafeHwnd()) return;
  SendMapText("Type:ClosePlayBackGridTrack;", "ClosePlayBackGridTrack", "change arrange mode wirte to activex fail!");
}

// Unlike the highlight itself, its removal is also sent in layout 3, and it names the camera
// without a window number.
void CPlayBackMainWnd::OnCloseHighLight(int cell) {
  if (!HasGrid() || !HighlightsWanted() || !m_grid.GetCell(cell)) return;
  TASK_BEGIN_INFO camera;
  m_grid.GetCellInfo(cell, camera);
  SendMapText("Type:ClosePlayBackHighLight;IndexCode:" + Field(camera.indexCode) + ";", "ClosePlayBackHighLight",
              "close highligth wirte to activex fail!");
}

void CPlayBackMainWnd::OnHighlightAll() {
  if (m_nLayoutKey == 3 || !HighlightsWanted() || !HasGrid()) return;
  std::string text = "Type:HighLightList;";
  // Bounded by both the grid's count and kMaxCells, so neither limit is overrun.
  for (int i = 0; i < m_grid.GetCellCount() && i < kMaxCells; ++i) {
    if (!m_grid.GetCell(i)) continue;
    TASK_BEGIN_INFO camera;
    m_grid.GetCellInfo(i, camera);
    // Cells without a camera are left out, but the numbering keeps their place: cameras in cells 0
    // and 2 are listed as windows 1 and 3.
    if (camera.indexCode[0] == '\0') continue;
    text += "IndexCode:" + Field(camera.indexCode) + ";IndexWnd:" + std::to_string(i + 1) + ";";
  }
  // Sent even when no camera was found; the text is then just the type, an empty list.
  SendMapText(text, "HighLightList", "playback highlight list wirte to activex fail!");
}
