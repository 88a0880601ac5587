/*
 * Runs the compact player's startup on its own thread and reports to the dialog. Start launches
 * Run, whose InitParam parses the launch line, connects to the platform, logs in and fetches the
 * camera. Results are queued as steps, and a posted message tells the dialog to collect them with
 * TakeStep. One mutex guards the queue, the result and the finished and detached flags. Once
 * WaitAndDetach has set the detached flag, the run queues and posts nothing more.
 */
#include "mini/MiniStartup.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "codepage/codepage.h"
#include "core/CmdLineParseMgr.h"
#include "core/JEXLOMgr.h"
#include "core/LaunchPlatformData.h"
#include "core/LaunchRequestInfo.h"
#include "core/TaskInfoMgr.h"
#include "core/UserLoginMgr.h"
#include "mirrel/mirrel.h"
#include "winapi/winuser.h"

namespace {

constexpr char kWhere[] = "CMiniUIDlg::InitParam";

// Reads at most `width` bytes, so a fixed-size field filled to its last byte without a terminator
// is still read correctly.
std::string Field(const char* text, size_t width) { return std::string(text, strnlen(text, width)); }

// The session values of the platform's analysis and storage servers.
void ReadAppServers() {
  CJEXLOMgr* jexlo = CJEXLOMgr::GetInstance();
  CUserLoginMgr* login = CUserLoginMgr::GetInstance();
  app_server_s ivs{};
  app_server_s fennow{};
  const bool hasIvs = jexlo->GetAppServerByType("ivs", &ivs) == 1;
  const bool hasFennow = jexlo->GetAppServerByType("fennow", &fennow) == 1;
  const std::string user = login->GetUserName();
  const std::string password = login->GetUserPwd();
  const std::string userCode = login->GetUserCode();
  // The lookups above are done before this lock is taken, so it is held just for the copying.
  CLaunchPlatformLock lock;
  LAUNCH_PLATFORM_DATA& data = lock.Data();
  // A server that was not found leaves its earlier values in place; the platform user below is
  // stored either way.
  if (hasIvs) {
    data.analysisToolAddress = Field(ivs.ip, sizeof ivs.ip);
    data.analysisToolPort = std::atoi(Field(ivs.httpPort, sizeof ivs.httpPort).c_str());
  }
  if (hasFennow) {
    codepage::CopyField(data.storageAddress, Field(fennow.ip, sizeof fennow.ip));
    data.storagePort = std::atoi(Field(fennow.httpPort, sizeof fennow.httpPort).c_str());
    codepage::CopyField(data.storageUser, user);
    codepage::CopyField(data.storagePassword, password);
  }
  codepage::CopyField(data.platformUser, userCode);
}

}  // namespace

std::shared_ptr<CMiniStartup> CMiniStartup::Start(HWND dialog, const std::string& cmdLine) {
  std::shared_ptr<CMiniStartup> run(new CMiniStartup(dialog, cmdLine));
  // The thread holds its own reference: the dialog may let go first.
  std::thread([run] { run->Run(); }).detach();
  return run;
}

// Result and flag change under one lock, so whoever sees the run finished also reads its final
// result.
void CMiniStartup::Run() {
  const int result = InitParam();
  std::lock_guard<std::mutex> hold(m_lock);
  m_result = result;
  m_finished = true;
  m_ended.notify_all();
}

bool CMiniStartup::TakeStep(MINI_STARTUP_STEP& out) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_steps.empty()) return false;
  out = std::move(m_steps.front());
  m_steps.pop_front();
  return true;
}

// Waits at most `ms` for the run. On a timeout the thread carries on, but steps not yet taken are
// dropped and later ones are discarded. Returns whether the run had ended.
bool CMiniStartup::WaitAndDetach(int ms) {
  std::unique_lock<std::mutex> hold(m_lock);
  m_ended.wait_for(hold, std::chrono::milliseconds(ms), [this] { return m_finished; });
  m_detached = true;
  m_steps.clear();
  return m_finished;
}

bool CMiniStartup::Finished() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_finished;
}

bool CMiniStartup::WaitFinished(int ms) const {
  std::unique_lock<std::mutex> hold(m_lock);
  return m_ended.wait_for(hold, std::chrono::milliseconds(ms), [this] { return m_finished; });
}

int CMiniStartup::Result() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_result;
}

void CMiniStartup::Push(MINI_STARTUP_STEP step) {
  std::lock_guard<std::mutex> hold(m_lock);
  // Checked and posted under the same lock, so no message can go to the dialog's window after
  // WaitAndDetach has returned.
  if (m_detached) return;
  m_steps.push_back(std::move(step));
  ::PostMessageA(m_dialog, WM_MINI_STARTUP_STEP, 0, 0);
}

void CMiniStartup::Post(UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_detached) ::PostMessageA(m_dialog, message, wParam, lParam);
}

void CMiniStartup::Progress(const char* utf8) {
  MINI_STARTUP_STEP step;
  step.text = codepage::Utf8ToGbk(utf8);
  Push(std::move(step));
}

// Returns 0 at the first step that fails, after queuing its text, and 1 once the camera is known
// and any play message is posted.
int CMiniStartup::InitParam() {
  Progress("正在解析请求..");
  LAUNCH_REQUEST_INFO request;
  int tagChanged = 0;
  if (CCmdLineParseMgr::GetInstance()->ParseCmdLine(m_cmdLine, &request, &tagChanged) != 1 ||
      request.cameras.empty()) {
    Progress("解析请求失败!");
    return 0;
  }
  const int type = request.requestType;
  // Other request types send no mode step and, at the end, no play message.
  if (type == LAUNCH_REQ_PLAYREAL || type == LAUNCH_REQ_PLAYBACK) {
    MINI_STARTUP_STEP mode;
    mode.kind = MINI_STARTUP_STEP::kMode;
    mode.value = type == LAUNCH_REQ_PLAYBACK ? 1 : 0;
    Push(std::move(mode));
  }
  MINI_STARTUP_STEP easy;
  easy.kind = MINI_STARTUP_STEP::kEasyMode;
  easy.value = request.easyMode;
  Push(std::move(easy));
  // Just the first camera of the request is used. `camera` is a working copy that Login writes the
  // ticket into, while `first` keeps the requested time span.
  const LAUNCH_CAMERA_INFO first = request.cameras.front();
  TASK_BEGIN_INFO camera = first.camera;
  CJEXLOMgr* jexlo = CJEXLOMgr::GetInstance();
  int changed = 0;
  jexlo->SetJexloInfo(Field(camera.platformAddress, sizeof camera.platformAddress), camera.platformPort,
                      camera.httpsFlag, &changed);
  Progress("正在连接集成平台");
  if (jexlo->Fun_ConnJexlo() != 1) {
    Progress("连接集成平台失败");
    return 0;
  }
  if (Login(camera) == 0) return 0;
  Progress("正在获取监控点信息");
  if (jexlo->GetCameraInfo(camera) != 1) {
    Progress("获取监控点信息失败");
    return 0;
  }
  CTaskInfoMgr::GetInstance()->AddTaskInfo(camera);
  ReadAppServers();
  MINI_STARTUP_STEP named;
  named.kind = MINI_STARTUP_STEP::kCamera;
  named.text = Field(camera.cameraName, sizeof camera.cameraName);
  named.camera = camera;
  // Queued before the play message is posted, so the camera step is already waiting when the
  // dialog is told to play.
  Push(std::move(named));
  if (type == LAUNCH_REQ_PLAYREAL) {
    Post(WM_MINI_PLAY_REAL, 0, 0);
  } else if (type == LAUNCH_REQ_PLAYBACK) {
    // Going through uint32_t keeps the times from being sign-extended when widened to the message
    // parameters.
    Post(WM_MINI_PLAY_BACK, static_cast<WPARAM>(static_cast<uint32_t>(first.timeSpan.begin)),
         static_cast<LPARAM>(static_cast<uint32_t>(first.timeSpan.end)));
  }
  return 1;
}

// The password login when the request brought no ticket (one retry with the
// new login service), then the ticket check. 0 after a failure, its text shown.
int CMiniStartup::Login(TASK_BEGIN_INFO& camera) {
  Progress("正在验证用户信息");
  CUserLoginMgr* login = CUserLoginMgr::GetInstance();
  // A ticket that came with the request skips the password login and goes straight to the check
  // below.
  if (camera.ticket[0] == '\0') {
    const std::string user = Field(camera.loginName, sizeof camera.loginName);
    const std::string password = Field(camera.loginPassword, sizeof camera.loginPassword);
    const bool flag = camera.gatewayFlag != 0;
    std::string ticket = login->Fun_LoginByPwd(user, password, false, flag);
    if (ticket.empty()) {
      mirrel_write(MIRREL_INFO, "MainUI", "<%d>\t<%s>,====> Fun_LoginByPwd failed.[try to use new cas].", __LINE__,
                   kWhere);
      ticket = login->Fun_LoginByPwd(user, password, true, flag);
    }
    if (ticket.empty()) {
      mirrel_write(MIRREL_ERROR, "MainUI", "<%d>\t<%s>,====> Fun_LoginByPwd failed.[use new cas].", __LINE__, kWhere);
      Progress("登陆平台失败");
      return 0;
    }
    // Stored in the caller's copy, so the camera query and the task entry that follow carry the
    // new ticket.
    codepage::CopyField(camera.ticket, ticket);
  }
  const std::string ticket = Field(camera.ticket, sizeof camera.ticket);
  // The token login runs only if the ticket is not already logged in; here 0 from Fun_LoginByToken
  // means success.
  if (login->IsLogin(ticket) == 0 && login->Fun_LoginByToken(ticket, camera) != 0) {
    Progress("用户信息验证失败,请确认登入是否过期");
    return 0;
  }
  return 1;
}
