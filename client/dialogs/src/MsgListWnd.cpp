#include "dialogs/MsgListWnd.h"

#include <ctime>

#include "solvind32/Solvind32.h"

namespace {

constexpr int kMaxRowsBeforeAdd = 100;
constexpr int kColumnWidth = 400;
constexpr int kPixelsPerByte = 8;
constexpr int kRowMargin = 20;

}  // namespace

BEGIN_MESSAGE_MAP(CMsgListWnd, CWnd)
  ON_MESSAGE(WM_SKIN_CLICKED, &CMsgListWnd::OnSkinClick)
END_MESSAGE_MAP()

BOOL CMsgListWnd::CreateMsgList(CWnd* parent) {
  if (!CreateEx(WS_EX_TOOLWINDOW, nullptr, "", WS_POPUP, RECT{0, 0, 420, 300}, parent, 0)) return FALSE;
  m_pForm = Skin_AttachForm("MsgList", m_hWnd);
  if (m_pForm == nullptr) return FALSE;
  m_pBtnExit = SkinForm_FindControl(m_pForm, SKIN_FIND_CONTROL, "MsgListExit", true);
  m_pList = SkinForm_FindControl(m_pForm, SKIN_FIND_CONTROL, "MsgListView", true);
  SkinList_InsertColumn(m_pList, "msg", kColumnWidth);
  SkinList_SetCellTemplate(m_pList, 0, SkinForm_FindControl(m_pForm, SKIN_FIND_CONTROL, "MsgListIetm", true));
  SkinList_SetScrollBar(m_pList, SkinForm_FindControl(m_pForm, SKIN_FIND_CONTROL, "MsgListHScroll", true));
  return TRUE;
}

void CMsgListWnd::AddMessage(const std::string& text) {
  if (text.empty() || m_pList == nullptr) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  const std::string line = std::string(stamp) + "   " + text;
  // The oldest row goes first, so the list keeps 101 rows at the most.
  const int count = SkinList_GetItemCount(m_pList);
  if (count > kMaxRowsBeforeAdd) SkinList_DeleteItem(m_pList, count - 1);
  const int index = SkinList_InsertItem(m_pList, 0);
  CSkinCtrl* row = SkinList_GetRow(m_pList, index);
  CSkinCtrl* name = SkinCell_GetControl(SkinList_GetCell(m_pList, index, 0), "MsgListItemName");
  SetCtrlText(name, line.c_str());
  // Long lines widen their row, so the horizontal bar reaches their end.
  const int width = kPixelsPerByte * static_cast<int>(line.size()) + kRowMargin;
  if (SkinRow_GetWidth(row) < width) {
    SkinRow_SetWidth(row, width);
    RECT rc{};
    SkinCtrl_GetRect(name, &rc);
    SkinCtrl_SetRect(name, rc.left, rc.top, rc.left + width, rc.bottom);
  }
  SkinList_Refresh(m_pList);
}

LRESULT CMsgListWnd::OnSkinClick(WPARAM wParam, LPARAM) {
  if (reinterpret_cast<CSkinCtrl*>(wParam) == m_pBtnExit) {
    SkinList_DeleteAllItems(m_pList);
    ShowWindow(SW_HIDE);
  }
  return 0;
}
