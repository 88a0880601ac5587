/*
 * Shows the records that other processes send and acts on the client's files. A record arrives by
 * WM_COPYDATA, is copied and stored in records_, and the list is then rebuilt from there; a double
 * click finds the way back from a row to its record by the key kept as item data. Button clicks
 * arrive in one handler that picks the action by control name. baseFolder_ starts as the tool's
 * own folder and moves when the client announces itself, and saving, log collection and the opened
 * documents all follow it.
 */
#include "CBrisquelDlg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "CAboutDlg.h"
#include "CHelpDocDlg.h"
#include "ClientWindow.h"
#include "DebugMsgInfo.h"
#include "Gbk.h"
#include "NormalizePath.h"
#include "winapi/process.h"

namespace {

// A text that fills the array without a NUL ends at 1024 characters instead of running on into the
// next field.
std::string Field(const char (&text)[1024]) { return std::string(text, strnlen(text, sizeof text)); }

bool IsFolder(const std::string& path) {
  // With an error code the check answers false for a path that can't be read, where the other
  // overload would throw.
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

// A missing source leaves an earlier copy at the target as it was, and a failed copy is passed
// over, so one log can't stop the others.
void CopyOver(const std::string& from, const std::string& to) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(from, ec))
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
}

}  // namespace

BEGIN_MESSAGE_MAP(CBrisquelDlg, CDialog)
  ON_MESSAGE(WM_SKIN_CLICKED, &CBrisquelDlg::OnSkinClicked)
  ON_MESSAGE(WM_NOTIFY, &CBrisquelDlg::OnListNotify)
  ON_MESSAGE(WM_SYSCOMMAND, &CBrisquelDlg::OnSysCommand)
  ON_MESSAGE(WM_COPYDATA, &CBrisquelDlg::OnCopyData)
  ON_MESSAGE(WM_DESTROY, &CBrisquelDlg::OnDestroyWindow)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CBrisquelDlg::CBrisquelDlg() {
  // The lambda reads m_hWnd when it is called, so it can be set here, before the window exists.
  openPath = [this](const std::string& path) {
    ShellExecuteA(m_hWnd, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  };
  showAbout = [this] {
    CAboutDlg about(this);
    about.SetInitialRect(RECT{0, 0, 320, 130});
    about.DoModal();
  };
  SetInitialRect(RECT{0, 0, 800, 560});
}

CSkinCtrl* CBrisquelDlg::Find(const char* name) const {
  return SkinForm_FindControl(form_, SKIN_FIND_CONTROL, name, true);
}

BOOL CBrisquelDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The client knows the tool by this caption.
  ::SetWindowTextA(m_hWnd, "Brisquel");
  // A caption and the system menu's boxes: the desktop's frame shows the
  // caption, moves and sizes the window.
  ::SetWindowLongA(m_hWnd, GWL_STYLE,
                   ::GetWindowLongA(m_hWnd, GWL_STYLE) | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  // Find searches form_, so the form has to be attached before the first lookup.
  form_ = Skin_AttachForm("Brisquel", m_hWnd);
  detail_ = Find("Edit1010");
  HMENU system = ::GetSystemMenu(m_hWnd, FALSE);
  ::AppendMenuA(system, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuA(system, MF_STRING, kAboutCommand, Gbk(u8"关于 Brisquel(&A)...").c_str());
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  list_.Create(WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, RECT{0, 30, client.right, 401}, this, 1009);
  list_.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  list_.InsertColumn(0, Gbk(u8"序号").c_str(), LVCFMT_LEFT, 40);
  list_.InsertColumn(1, Gbk(u8"级别").c_str(), LVCFMT_LEFT, 40);
  list_.InsertColumn(2, Gbk(u8"内容").c_str(), LVCFMT_LEFT, client.right - 100);
  records_.PutAdvice(2, Gbk(u8"先启动平台播放器Kavrel.exe，在开始调试"));
  toolFolder_ = GetProgramFolder();
  // Loaded after the built-in advice, so that an entry for code 2 in the file takes its place.
  records_.LoadAdviceMap(toolFolder_ + "/" + "DbgCodeConfig.xml", toolFolder_ + "/" + "advice/");
  // The slash is part of the value, because names are appended to it directly.
  baseFolder_ = toolFolder_ + "/";
  Layout(client.right, client.bottom);
  return TRUE;
}

void CBrisquelDlg::AddMessage(int level, int code, const std::string& text, const std::string& detail,
                              bool fromClient) {
  // Stored whoever sent it: a code 1 from another process is listed but moves no folder and sets
  // no connection.
  records_.AddMessage(level, code, text, detail);
  // The base folder drives where files are written and what is opened: only
  // the client itself may move it, and only to a folder that exists.
  if (code == 1 && fromClient && IsFolder(detail)) {
    baseFolder_ = detail;
    connected_ = true;
  }
  ShowRows();
}

// Rebuilds the list from records_, so it has to follow each change there. Rows are appended in the
// order of rows(), which has the newest first.
void CBrisquelDlg::ShowRows() {
  list_.DeleteAllItems();
  for (const DebugRow& row : records_.rows()) {
    const int index = list_.InsertItem(list_.GetItemCount(), row.number.c_str());
    list_.SetItemText(index, 1, DebugRecords::LevelWord(row.level).c_str());
    list_.SetItemText(index, 2, row.text.c_str());
    // Widened through intptr_t so that a negative key keeps its sign; OnListNotify casts back the
    // same way.
    list_.SetItemData(index, static_cast<DWORD_PTR>(static_cast<intptr_t>(row.key)));
  }
}

LRESULT CBrisquelDlg::OnCopyData(WPARAM, LPARAM data) {
  const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(data);
  // A longer block is accepted and its first 3080 bytes are read; a shorter one is dropped, as the
  // copy below would run past its end.
  if (copy == nullptr || copy->lpData == nullptr || copy->cbData < sizeof(DEBUG_MSG_INFO)) return 0;
  DEBUG_MSG_INFO record;
  // The sender's block is valid only while this message is handled and may not be aligned for the
  // struct, hence the copy.
  std::memcpy(&record, copy->lpData, sizeof record);
  // SenderIsClient asks about the message in hand, so it must be called before this handler
  // returns.
  AddMessage(record.level, record.code, Field(record.text), Field(record.detail), SenderIsClient());
  return 0;
}

void CBrisquelDlg::StartDebug() {
  HWND client = FindClientWindow();
  if (client == 0) {
    // Code 2 is the one given built-in advice in OnInitDialog, so a double click on this row
    // explains what to do.
    AddMessage(2, 2, Gbk(u8"开始调试失败,先启动平台播放器Kavrel.exe再开始调试"), "", false);
    return;
  }
  // Shown before the send, because SendMessageA returns only when the client has handled the
  // message.
  records_.AddNote(0, Gbk(u8"开始调试,正在连接播放器程序..."));
  ShowRows();
  ::SendMessageA(client, WM_TOOL_DEBUG, static_cast<WPARAM>(m_hWnd), 0);
}

void CBrisquelDlg::ToggleCapture() {
  HWND client = FindClientWindow();
  if (!connected_ || client == 0) return;
  capture_ = !capture_;
  ::SendMessageA(client, WM_TOOL_CAPTURE, 0, capture_ ? 1 : 0);
  // The button names what the next click will do: while capture is on it offers to stop.
  SetCtrlText(Find("Btn1007"), Gbk(capture_ ? u8"停止抓录" : u8"开始抓录").c_str());
  SkinForm_Repaint(form_);
}

void CBrisquelDlg::Save() {
  const std::string path =
      baseFolder_ + "DebugTool/log/" + "DebugTool_Save_" + std::to_string(static_cast<int>(GetTickCount())) + ".txt";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // open creates no folders, so without DebugTool/log/ the descriptor is negative and no text is
  // written; the logs are still collected.
  if (fd >= 0) {
    const std::string text = records_.SaveText();
    ssize_t written = write(fd, text.data(), text.size());
    (void)written;  // a short save leaves what it could; the collection runs anyway
    close(fd);
  }
  CollectLogs();
}

void CBrisquelDlg::CollectLogs() {
  const std::string target = baseFolder_ + "DebugTool/log/";
  for (const char* name : {"MainUI.log", "Vellicor.log", "Hollimere.log"})
    CopyOver(baseFolder_ + "log/" + name, target + name);
  // A base of "/opt/k/" gives "/opt/k//Vellicor/StovrinLog.log"; the system reads the double slash
  // as one.
  CopyOver(baseFolder_ + "/Vellicor/StovrinLog.log", target + "StovrinLog.log");
  openPath(target);
}

void CBrisquelDlg::ShowHelp() {
  // The dialog gets its own copies of the folder and the opener, so an opener replaced by a test
  // also serves the help buttons.
  CHelpDocDlg help(baseFolder_, openPath);
  help.SetInitialRect(RECT{0, 0, 480, 200});
  help.DoModal();
}

LRESULT CBrisquelDlg::OnSkinClicked(WPARAM control, LPARAM) {
  const std::string name = SkinCtrl_GetName(reinterpret_cast<CSkinCtrl*>(control));
  if (name == "Btn1003") StartDebug();
  else if (name == "Btn1005") {
    records_.Clear();
    ShowRows();
    SkinEdit_SetText(detail_, "");
  } else if (name == "Btn1006") Save();
  else if (name == "Btn1007") ToggleCapture();
  else if (name == "Btn1008") openPath(baseFolder_ + "DebugTool/Record/");
  else if (name == "Btn1012") CollectLogs();
  else if (name == "Btn1013") {
    openPath(baseFolder_ + "Dump/");
    openPath(baseFolder_ + "Vellicor/Dump/");
  } else if (name == "Btn1018" && !baseFolder_.empty()) openPath(baseFolder_ + "/advice/casc_error_code.txt");
  else if (name == "Btn1017" && !baseFolder_.empty()) openPath(baseFolder_ + "/Vellicor/StovrinLog.log");
  else if (name == "Btn1014") ShowHelp();
  return 0;
}

LRESULT CBrisquelDlg::OnListNotify(WPARAM, LPARAM notify) {
  const auto* event = reinterpret_cast<const NMITEMACTIVATE*>(notify);
  // A double click on the empty area below the rows comes with item -1.
  if (event == nullptr || event->hdr.hwndFrom != list_.m_hWnd || event->hdr.code != NM_DBLCLK || event->iItem < 0)
    return 0;
  const int key = static_cast<int>(static_cast<intptr_t>(list_.GetItemData(event->iItem)));
  // A key without a record gives an empty text, which clears the detail box.
  SkinEdit_SetText(detail_, records_.DetailText(key).c_str());
  SkinForm_Repaint(form_);
  return 0;
}

LRESULT CBrisquelDlg::OnSysCommand(WPARAM command, LPARAM lParam) {
  // The low four bits of a system command are the system's own, so they are masked off: 0x1F
  // becomes 0x10 and matches, while SC_CLOSE, 0xF060, goes on to the default handling.
  if ((command & 0xFFF0) == kAboutCommand) {
    showAbout();
    return 0;
  }
  return DefWindowProc(WM_SYSCOMMAND, command, lParam);
}

LRESULT CBrisquelDlg::OnDestroyWindow(WPARAM, LPARAM) {
  if (!connected_) return 0;
  // A window handle of 0 ends the link that StartDebug opened with m_hWnd.
  if (HWND client = FindClientWindow()) ::SendMessageA(client, WM_TOOL_DEBUG, 0, 0);
  return 0;
}

void CBrisquelDlg::OnSize(UINT, int width, int height) { Layout(width, height); }

// For a client area of 800 x 560, ListBottom gives 530 * 0.7 + 30 = 401: the list takes 30 to 401
// and the detail box starts at 431. Both log buttons end at 426, in the strip between.
void CBrisquelDlg::Layout(int width, int height) {
  // A size message can come before the form is attached, and a minimised window reports 0 x 0.
  if (form_ == nullptr || width <= 0 || height <= 0) return;
  const int bottom = ListBottom(height);
  list_.MoveWindow(0, 30, width, bottom - 30);
  list_.SetColumnWidth(2, width - 100);
  SkinCtrl_SetRect(detail_, 0, bottom + 30, width, height);
  CSkinCtrl* gatewayLog = Find("Btn1017");
  CSkinCtrl* errorCodes = Find("Btn1018");
  SKIN_RECT size = SkinCtrl_GetRectangle(gatewayLog);
  const int w = size.Width(), h = size.Height();
  SkinCtrl_SetRect(gatewayLog, width - 5 - w, bottom + 25 - h, width - 5, bottom + 25);
  // Sits 10 pixels left of the other button and takes that one's width: with w = 80 they span 625
  // to 705 and 715 to 795.
  SkinCtrl_SetRect(errorCodes, width - 5 - w - 10 - w, bottom + 25 - h, width - 5 - w - 10, bottom + 25);
  SkinForm_Repaint(form_);
}
