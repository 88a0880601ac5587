/*
 * Hosts the time bar in a skin form with its clock text and tool buttons, and turns what the user
 * does there into work for the play worker. WindowProc is the hub: the bar's posted messages
 * become clock text, seek commands or scale changes, and skin clicks go to OnSkinClick. Analysis
 * and download share one path, which checks the tool, settles a time span and sends a request for
 * the camera in m_strIndexCode. Results come back as window messages and end up in the message
 * list. Presses, moves and releases are also passed to the parent.
 */
#include "mini/CMiniPlayTimeWnd.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "codepage/codepage.h"
#include "common/AdmitMessages.h"
#include "common/ProtocolHelpers.h"
#include "protocol/PlayCtrlParams.h"
#include "common/PlayErrorMsg.h"
#include "core/TaskInfoMgr.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "protocol/WorkResultMsg.h"
#include "live/CameraPlatLog.h"
#include "pictures/RecordDownloadRequest.h"
#include "MiniFormLayout.h"
#include "solvind32/Solvind32.h"
#include "winapi/winuser.h"

namespace {

constexpr int kPlayWorker = 1;
constexpr int kSeekKey = 100;
constexpr int kSeekAbsolute = 2;
constexpr int kTopRow = 22;
constexpr int kSpanAround = 300;
constexpr char kDownloadRight[] = "vaz_020400";
constexpr char kLogRight[] = "vaz_010100";

// The literals here are UTF-8, while the message list, the message box and the span question are
// given GBK.
std::string Gbk(const char* utf8) { return codepage::Utf8ToGbk(utf8); }

// Gives local time in the form 2024-03-07 09:05:00.
std::string LocalText(uint32_t t) {
  const time_t tt = t;
  std::tm tm{};
  localtime_r(&tt, &tm);
  char text[40];
  std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

// A fixed-width field that is full has no terminator, so the search for its end stops at the
// width.
std::string Field(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

}  // namespace

CMiniPlayTimeWnd::CMiniPlayTimeWnd() = default;

CMiniPlayTimeWnd::~CMiniPlayTimeWnd() {
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CMiniPlayTimeWnd::CreateTimeWnd(CWnd* parent) {
  RECT r{0, 0, 10, 10};
  return CreateEx(0, nullptr, "TimeWnd", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, r, parent, kId);
}

CSkinCtrl* CMiniPlayTimeWnd::Find(const char* name) const { return mini::FindControl(m_pForm, name); }

int CMiniPlayTimeWnd::OnCreate() {
  // The worker's reports on the downloads the panel asks for.
  AdmitMessages(GetSafeHwnd(), {WM_DOWNLOAD_PROGRESS, WM_DOWNLOAD_TOOL_RESULT});
  // Find looks controls up in this form, so it has to be attached before any of the lines below.
  m_pForm = Skin_AttachForm("MiniTimeBar", GetSafeHwnd());
  if (CSkinCtrl* select = Find("CheckBoxTimebarSelect")) SkinCtrl_Show(select, false);
  // Returning -1 from WM_CREATE makes the creation of this window fail as well.
  if (!m_timeBar.CreateBar(this)) return -1;
  // The bar was created 10 by 10. Layout never sizes it directly but places this host control.
  if (CSkinCtrl* host = Find("HWndObjTimeSlider")) SkinCtrl_HostWindow(host, m_timeBar.GetSafeHwnd());
  return 0;
}

// The bar takes the width under the top row; the tools keep to the right.
void CMiniPlayTimeWnd::Layout() {
  // A size message can come while there is no form, since WM_DESTROY clears the pointer.
  if (m_pForm == nullptr) return;
  RECT rc{};
  GetClientRect(&rc);
  mini::KeepToTheRight(m_pForm, {"ButtonTimeDownload", "ButtonAnalyze", "CheckBoxTimebarSelect"}, rc.right - 4);
  if (CSkinCtrl* osd = Find("StaticOSD")) {
    RECT r{};
    SkinCtrl_GetRect(osd, &r);
    // Keeps the clock's width and height and centres it. A text 200 wide in a client area of 800
    // runs from 300 to 500.
    const int width = r.right - r.left;
    SkinCtrl_SetRect(osd, (rc.right - width) / 2, r.top, (rc.right - width) / 2 + width, r.bottom);
  }
  if (CSkinCtrl* host = Find("HWndObjTimeSlider")) SkinCtrl_SetRect(host, 0, kTopRow, rc.right, rc.bottom);
  SkinForm_Repaint(m_pForm);
}

void CMiniPlayTimeWnd::HideTimeButtons(int hide) {
  for (const char* name : {"ButtonTimeBarSeleTime", "ButtonAnalyze", "ButtonTimeDownload"})
    if (CSkinCtrl* c = Find(name)) SkinCtrl_Show(c, hide == 0);
}

void CMiniPlayTimeWnd::OnTime(uint32_t t) {
  // Time 0 counts as no time and leaves the last text standing.
  if (t == 0) return;
  if (CSkinCtrl* osd = Find("StaticOSD")) SetCtrlText(osd, LocalText(t).c_str());
}

void CMiniPlayTimeWnd::SetScale(int level) {
  // Holds the level between 0 and 5, the bar's date scale. The bar uses it as a table index when
  // drawing the ruler, and a step past either end simply stays there: 5 + 1 gives 5.
  m_nScaleLevel = level < 0 ? 0 : (level > 5 ? 5 : level);
  m_timeBar.SetScaleLevel(m_nScaleLevel);
}

void CMiniPlayTimeWnd::OnSkinClick(CSkinCtrl* ctrl) {
  // Undoes what WM_SKIN_PRESSED began: the capture is dropped and the parent gets its release
  // before any button acts, even when no control is given.
  ReleaseCapture();
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_LBUTTONUP, 0, 0);
  // Needed before the comparisons: Find can return null for a control the form lacks, and a null
  // ctrl would match it.
  if (ctrl == nullptr) return;
  if (ctrl == Find("ButtonTimeBarScaleDown")) SetScale(m_nScaleLevel + 1);
  else if (ctrl == Find("ButtonTimeBarScaleUp")) SetScale(m_nScaleLevel - 1);
  else if (ctrl == Find("CheckBoxTimebarSelect")) m_timeBar.SetMarkMode(SkinCtrl_GetCheck(ctrl) ? 1 : 0);
  else if (ctrl == Find("ButtonAnalyze")) StartAnalysis();
  else if (ctrl == Find("ButtonTimeDownload")) StartDownload();
  else if (ctrl == Find("ButtonTimeBarSeleTime")) {
    if (CWnd* parent = GetParent()) parent->PostMessage(11068, 9, 0);
  }
}

void CMiniPlayTimeWnd::ToList(const std::string& gbk) const {
  if (m_messageList) m_messageList(gbk);
}

// The marked span of the bar, else the user's choice around the centre.
bool CMiniPlayTimeWnd::MarkedOrAskedSpan(const char* utf8Title, uint32_t& begin, uint32_t& end) {
  // With a mark, GetMark has already filled both ends. Otherwise the question starts from 300
  // seconds on either side of the centre, so a centre of 10000 offers 9700 to 10300. Without a
  // callback, or when it returns false, the callers send nothing.
  if (m_timeBar.GetMark(begin, end) == 1) return true;
  const uint32_t centre = m_timeBar.GetCentreTime();
  begin = centre - kSpanAround;
  end = centre + kSpanAround;
  return m_spanAsk && m_spanAsk(Gbk(utf8Title), begin, end);
}

void CMiniPlayTimeWnd::StartAnalysis() {
  if (m_strIndexCode.empty()) return;
  // The tool is looked up by its registered open command. If there is none, the user is told
  // before being asked for a span.
  if (GetProtocolExePath("Gaverlin\\shell\\open\\command").empty()) {
    ToList(Gbk("未检测到智能后检索工具，请检查该工具是否正确安装!"));
    return;
  }
  uint32_t begin = 0, end = 0;
  if (!MarkedOrAskedSpan("分析", begin, end)) return;
  SendDownloadRrquest(m_strIndexCode, begin, end, 3);
}

void CMiniPlayTimeWnd::StartDownload() {
  if (m_strIndexCode.empty()) return;
  if (GetProtocolExePath("ZAVROSK\\shell\\open\\command").empty()) {
    ToList(Gbk("未检测到下载工具，请检查该工具是否正确安装!"));
    return;
  }
  TASK_BEGIN_INFO camera;
  CTaskInfoMgr::GetInstance()->GetTaskInfoByCode(m_strIndexCode, camera);
  // The right is checked before the span is asked for, so a user without it is not questioned in
  // vain.
  if (!CTaskInfoMgr::GetInstance()->CheckPrivilege(m_strIndexCode, kDownloadRight)) {
    char text[512];
    // The format is converted before the name goes in, so the bytes of the name stay as the camera
    // record holds them.
    std::snprintf(text, sizeof text, Gbk("没有监控点(%s)的下载权限").c_str(),
                  Field(camera.cameraName, sizeof camera.cameraName).c_str());
    if (m_messageBox) m_messageBox(text);
    return;
  }
  uint32_t begin = 0, end = 0;
  if (!MarkedOrAskedSpan("下载", begin, end)) return;
  SendDownloadRrquest(m_strIndexCode, begin, end, 2);
}

// Type 3 asks for analysis and 2 for download; the type also picks the log texts. Returns 1 only
// if the worker command was sent with result 1, and 0 if the record could not be built or sent.
int CMiniPlayTimeWnd::SendDownloadRrquest(const std::string& indexCode, uint32_t begin, uint32_t end, int type) {
  TASK_BEGIN_INFO camera;
  CTaskInfoMgr::GetInstance()->GetTaskInfoByCode(indexCode, camera);
  char content[256];
  std::snprintf(content, sizeof content, type == 3 ? "分析从%s至%s的录像" : "下载从%s至%s的录像",
                LocalText(begin).c_str(), LocalText(end).c_str());
  // Logged before the request is built, so the entry records what was asked for, whatever comes of
  // it.
  PostCameraPlatLog(camera, type == 3 ? "智能分析" : "录像下载", content, kLogRight);
  // A freshly made record serves only to supply the two row ids for the request.
  const RECORD_DOWNLOAD_INFO fresh;
  DOWNLOAD_REQUEST request;
  request.begin = begin;
  request.end = end;
  request.rowId = fresh.rowId;
  request.partnerId = fresh.partnerRowId;
  request.type = type;
  // The result is to come back to this window, which admitted the message for it in OnCreate.
  request.resultWnd = GetSafeHwnd();
  RECORD_DOWNLOAD_INFO info;
  if (!BuildRecordDownloadInfo(request, camera, info, "CMiniPlayTimeWnd::SendDownloadRrquest")) return 0;
  return CWorkProcessMgr::GetInstance()->SendCmd(kPlayWorker, PLAY_CMD_DOWNLOAD, &info, sizeof info) == 1 ? 1 : 0;
}

void CMiniPlayTimeWnd::OnDownloadToolResult(int taskId, int result) {
  TASK_BEGIN_INFO camera;
  CTaskInfoMgr::GetInstance()->GetTaskInfoByCode(m_strIndexCode, camera);
  ToList(DownloadToolResultText(Field(camera.cameraName, sizeof camera.cameraName), result));
  // The worker gets the task id back whatever the result was.
  CWorkProcessMgr::GetInstance()->SendCmd(kPlayWorker, PLAY_CMD_DOWNLOAD_CTRL, &taskId, sizeof taskId);
}

LRESULT CMiniPlayTimeWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate();
    case WM_SIZE: {
      // The base class handles the new size first, then the controls are placed in it.
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      Layout();
      return r;
    }
    case WM_TIMEBAR_TIME:
      OnTime(static_cast<uint32_t>(wParam));
      return 0;
    case WM_TIMEBAR_SEEK: {
      PLAYBACK_SEEK_PARAM seek{kSeekKey, static_cast<int32_t>(wParam), kSeekAbsolute};
      CWorkProcessMgr::GetInstance()->SendCmd(kPlayWorker, PLAY_CMD_PLAYBACK_SEEK, &seek, sizeof seek);
      return 0;
    }
    case WM_TIMEBAR_WHEEL:
      // A negative step does the same as the ScaleDown button: level 2 becomes 3.
      SetScale(static_cast<int16_t>(wParam) < 0 ? m_nScaleLevel + 1 : m_nScaleLevel - 1);
      return 0;
    // Nothing to do here, because the bar reports its centre separately with WM_TIMEBAR_TIME.
    case WM_TIMEBAR_RANGE:
    case WM_TIMEBAR_SCROLL:
      return 0;
    case WM_SKIN_PRESSED:
      ::SetCapture(m_hWnd);
      // The parent sees a press on a skin control as its own. OnSkinClick sends the matching
      // release.
      if (CWnd* parent = GetParent()) parent->PostMessage(WM_LBUTTONDOWN, 0, 0);
      return 0;
    case WM_SKIN_CLICKED:
      OnSkinClick(reinterpret_cast<CSkinCtrl*>(wParam));
      return 0;
    case WM_DOWNLOAD_TOOL_RESULT:
      OnDownloadToolResult(static_cast<int>(wParam), static_cast<int>(lParam));
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      // Lets the parent follow the mouse over this window too. The position is sent as 0, and the
      // default handling still runs.
      if (CWnd* parent = GetParent()) parent->PostMessage(message, 0, 0);
      break;
    case WM_DESTROY:
      // From here on Layout returns at once instead of using the form.
      m_pForm = nullptr;
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
