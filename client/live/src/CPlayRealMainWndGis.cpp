// The GIS notices about the page's cells: written to the tool-check channel
// and sent on through the main dialog's WebSocket as JSON.
#include <json/json.h>

#include <cstring>
#include <ctime>

#include "codepage/codepage.h"
#include "core/LaunchPlatformData.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "live/CPlayRealMainWnd.h"
#include "mirrel/mirrel.h"

namespace {

// A ";" or ":" in a code would add pairs of its own to the notice.
bool SafeInNotice(const std::string& code) { return code.find_first_of(";:") == std::string::npos; }

// The highlight notices are for the GIS view of one platform generation.
bool HighlightCondition() {
  // The launch data is read only when the version tag does not match. The temporary lock object
  // lives until the comparison is finished, so the string is compared while it is still held.
  return GetPreviousVersionTag() == "RAVUN1.0" || CLaunchPlatformLock().Data().appType == "ravun";
}

}  // namespace

// An empty result covers a missing grid, an index out of range, a missing cell and a camera
// without a code. OnHighlightAll skips empty codes, while the single-cell notices send them.
std::string CPlayRealMainWnd::CellIndexCode(int cell) const {
  if (!HasGrid() || cell < 0 || cell >= kMaxCells || !m_playMultiWnd.GetCell(cell)) return "";
  TASK_BEGIN_INFO camera;
  m_playMultiWnd.GetCellInfo(cell, camera);
  return std::string(camera.indexCode, strnlen(camera.indexCode, sizeof camera.indexCode));
}

// Layout key 3 suppresses new highlights only. OnCloseHighLight asks HighlightCondition directly,
// so a highlight can still be closed in that layout.
bool CPlayRealMainWnd::HighlightWanted() const {
  return m_nLayoutKey != 3 && HighlightCondition();
}

void CPlayRealMainWnd::SendGisNotice(const std::string& type, const std::string& text, const char* failLog,
                                     const char* function) {
  // The two channels are independent: a missing writer or a failed write is logged, and the JSON
  // still goes out. __LINE__ gives this helper's line, so the function name passed in is what
  // identifies the caller.
  if (!m_toolCheckWrite || m_toolCheckWrite(text) < 0)
    mirrel_write(MIRREL_ERROR, "MainUI", "<%d>\t<%s>,%s", __LINE__, function, failLog);
  Json::Value comment;
  comment["commenttype"] = type;
  // The JSON is built in UTF-8 and converted to GBK as a whole afterwards, so the GBK notice has
  // to be converted first.
  comment["context"] = codepage::GbkToUtf8(text);
  Json::Value root;
  root["comment"] = comment;
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  const std::string json = codepage::Utf8ToGbk(Json::writeString(writer, root));
  // The message carries a pointer into a local string, so it must be sent, not posted: SendMessage
  // returns only after the dialog has handled it.
  if (HWND dialog = MainDialog()) ::SendMessageA(dialog, kWebSocketSend, reinterpret_cast<WPARAM>(json.c_str()), 0);
}

void CPlayRealMainWnd::OnGridTrack(int cell, bool keep) {
  if (!HasGrid() || cell < 0 || cell >= kMaxCells) return;
  // Without keep the camera moves to cell 0. For cell 4 the page swaps 4 and 0, the worker gets
  // both keys, and the notice below is built from cell 0, where the camera now is. Cell 0 skips
  // the page's swap, but the command is still sent, with the same key twice.
  if (!keep) {
    if (cell != 0) m_playMultiWnd.SwapCells(cell, 0);
    const int32_t value = MakeSwapWndParam(kFirstCellKey + cell, kFirstCellKey);
    CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_SWAP_WND, &value, sizeof value);
    cell = 0;
  }
  TASK_BEGIN_INFO camera;
  m_playMultiWnd.GetCellInfo(cell, camera);
  const std::string code = CellIndexCode(cell);
  // The swap above has already happened by now; only the notice is held back.
  if (camera.valid == 0 || !SafeInNotice(code)) return;
  const std::string text = "Type:PlayRealGridTrack9;IndexCode:" + code + ";PlayTime:" +
                           std::to_string(static_cast<long long>(std::time(nullptr))) + ";";
  SendGisNotice("PlayRealGridTrack9", text, "playreal grid track wirte to activex fail!",
                "CPlayRealMainWnd::OnGridTrack");
}

void CPlayRealMainWnd::OnHighlightGIS(int cell) {
  if (!HasGrid() || !HighlightWanted()) return;
  const std::string code = CellIndexCode(cell);
  if (!SafeInNotice(code)) return;
  // Window numbers in the notices count from 1, so cell 0 is sent as 1.
  SendGisNotice("HighLightPoint", "Type:HighLightPoint;IndexCode:" + code + ";IndexWnd:" + std::to_string(cell + 1) + ";",
                "playreal highlight point wirte to activex fail!", "CPlayRealMainWnd::OnHighlightGIS");
}

void CPlayRealMainWnd::OnCloseGridTrack() {
  if (!HasGrid()) return;
  SendGisNotice("ClosePlayRealGridTrack", "Type:ClosePlayRealGridTrack;", "close play real gridtrack wirte to activex fail!",
                "CPlayRealMainWnd::OnCloseGridTrack");
}

void CPlayRealMainWnd::OnCloseHighLight(int cell) {
  if (!HasGrid() || !HighlightCondition()) return;
  const std::string code = CellIndexCode(cell);
  if (!SafeInNotice(code)) return;
  SendGisNotice("ClosePlayRealHighLight", "Type:ClosePlayRealHighLight;IndexCode:" + code + ";",
                "close highligth wirte to activex fail!", "CPlayRealMainWnd::OnCloseHighLight");
}

void CPlayRealMainWnd::OnHighlightAll() {
  if (!HasGrid() || !HighlightWanted()) return;
  std::string text = "Type:HighLightList;";
  for (int i = 0; i < m_playMultiWnd.GetCellCount(); ++i) {
    const std::string code = CellIndexCode(i);
    // Skipped cells keep their number. With cameras A1 and B2 in cells 0 and 2, the pairs are
    // "IndexCode:A1;IndexWnd:1;IndexCode:B2;IndexWnd:3;". With no camera at all the bare type is
    // still sent.
    if (code.empty() || !SafeInNotice(code)) continue;
    text += "IndexCode:" + code + ";IndexWnd:" + std::to_string(i + 1) + ";";
  }
  SendGisNotice("HighLightList", text, "playreal highlight list wirte to activex fail!", "CPlayRealMainWnd::OnHighlightAll");
}
