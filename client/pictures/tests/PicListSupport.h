// The picture list under test: the pane on its skin, a second process that
// plays the worker, row lookups and selection as a user makes it.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "PicturesFixture.h"
#include "Screenshots.h"
#include "UploadWaiter.h"
#include "core/PlatLogMgr.h"
#include "pictures/CPicListInfoDlg.h"
#include "pictures/PicturesNotice.h"
#include "solvind32/CSkinTestDriver.h"
#include "solvind32/Solvind32.h"
#include "winapi/Input.h"

// Runs a list pane inside the test process and feeds it records from a separately spawned sender
// program, so the records really cross a process boundary. Snap starts the sender, and RunServing
// pumps this process's messages until it exits; the other helpers then find rows by id and act on
// them with posted mouse and key input. What the pane sends out is captured through callbacks in
// three vectors, in order of arrival. The row and click helpers need the list that SetUp creates.
extern char** environ;

// One call of the pane's worker sender, with the payload copied as raw bytes so it can be read
// after the call has returned.
struct WorkerCommand {
  int cmd;
  std::string payload;
};

class PicListFixture : public PicturesFixture {
 protected:
  void SetUp() override {
    PicturesFixture::SetUp();
    // The static initialiser runs for the first test only; later tests in the same process check
    // its stored result.
    static bool opened = OpenSkinA("skin/MainUI/Kavrel.dui", "skin/MainUI/Default.skn", 0, 0, 0) != nullptr;
    ASSERT_TRUE(opened);
    SetPicturesNoticeHook([this](const std::string& text) { notices_.push_back(AnsiToUtf8(text)); });
    SetUploadLaunch("KETMO2.0", "ketmo", 0, 0);
    pane_.SetWorkerSender([this](int cmd, const void* payload, int size) {
      commands_.push_back({cmd, std::string(static_cast<const char*>(payload), static_cast<size_t>(size))});
      return 0;
    });
    pane_.SetMessageSink([this](const std::string& text) { messages_.push_back(AnsiToUtf8(text)); });
    ASSERT_NE(pane_.CreateList(0), 0u);
    pane_.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    pane_.DestroyList();
    // Its log thread must not outlive the test (a finished download posts a record).
    CPlatLogMgr::ReleaseInstance();
    // The hook captures this fixture, so it must be cleared before the fixture is gone.
    SetPicturesNoticeHook(nullptr);
    PicturesFixture::TearDown();
  }

  static std::string Program(const char* name) {
    // The link points at the running test binary, so helper programs are found beside it whatever
    // the working directory is.
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
  }
  static std::string DataFile(const char* name) {
    return (std::filesystem::path(PICTURES_TEST_SOURCE) / "data" / name).string();
  }

  // Runs a program, serving the messages it sends meanwhile; its exit code.
  static int RunServing(std::vector<std::string> args) {
    // The pointers borrow the buffers of args, which must live through the spawn; the null entry
    // ends the list.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // WNOHANG returns 0 while the child runs, so messages are pumped between polls. A blocking
    // wait would hang if the child were itself waiting for this process to answer a sent message.
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return -2;
      CSkinTestDriver::Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    CSkinTestDriver::Pump();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
  }

  // A snapshot or clip as the worker reports it, from a second process.
  int Snap(int kind, const std::string& file, const std::string& thumb, int begin, int end = 0, int partner = -1,
           const char* camera = "cam-1") {
    size_t before = pane_.Items().size();
    int code = RunServing({Program("pictures_snap_sender"), std::to_string(pane_.GetSafeHwnd()), std::to_string(kind),
                           std::to_string(partner), file, thumb, std::to_string(begin), std::to_string(end), camera});
    EXPECT_EQ(code, 0);
    CSkinTestDriver::Pump();
    EXPECT_EQ(pane_.Items().size(), before + 1);
    // The largest key is taken as the new row, which relies on ids growing with each row added.
    return pane_.Items().empty() ? -1 : pane_.Items().rbegin()->first;
  }

  CSkinCtrl* List() const { return pane_.FindCtrl("PicInfoList"); }
  // Row ids and group headings (-1) in list order.
  std::vector<int> ListOrder() const {
    std::vector<int> ids;
    for (int i = 0; i < SkinList_GetItemCount(List()); ++i) ids.push_back(SkinRow_GetId(SkinList_GetRow(List(), i)));
    return ids;
  }
  // Headings count as positions too: in the order {-1, 1, 0}, row 0 is at index 2. An absent row
  // gives -1.
  int IndexOf(int rowId) const {
    std::vector<int> ids = ListOrder();
    for (size_t i = 0; i < ids.size(); ++i) {
      if (ids[i] == rowId) return static_cast<int>(i);
    }
    return -1;
  }
  // A missing control counts as not shown, so false doesn't tell hidden from absent.
  bool RowShows(int rowId, const char* name) const {
    CSkinCtrl* ctrl = pane_.RowCtrl(rowId, name);
    return ctrl != nullptr && SkinCtrl_IsVisible(ctrl);
  }
  // Clicks the first row, then Ctrl+clicks the others.
  void SelectRows(const std::vector<int>& rowIds) {
    CSkinTestDriver driver(pane_.GetSafeHwnd());
    for (size_t i = 0; i < rowIds.size(); ++i) {
      // Ctrl goes down only after the first click, so that click starts a new selection and the
      // later ones add to it.
      if (i == 1) PostKeyInput(pane_.GetSafeHwnd(), WM_KEYDOWN, VK_CONTROL, nullptr);
      ASSERT_TRUE(driver.ClickRow("PicInfoList", IndexOf(rowIds[i]))) << rowIds[i];
    }
    if (rowIds.size() > 1) PostKeyInput(pane_.GetSafeHwnd(), WM_KEYUP, VK_CONTROL, nullptr);
    CSkinTestDriver::Pump();
  }
  // A press and release over a button of a row, where the user clicks it.
  bool ClickRowButton(int rowId, const char* name) {
    CSkinCtrl* button = pane_.RowCtrl(rowId, name);
    if (button == nullptr || !SkinCtrl_IsVisible(button)) return false;
    RECT r;
    SkinCtrl_GetRect(button, &r);
    LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // Posted, so press and release pass through the queue in order and are handled by the Pump
    // below.
    pane_.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    pane_.PostMessage(WM_LBUTTONUP, 0, at);
    return CSkinTestDriver::Pump();
  }
  std::string ShotPath(const char* name) { return (dir_ / "shots" / name).string(); }
  std::string CopyShot(const char* data, const char* name) {
    std::filesystem::copy_file(DataFile(data), ShotPath(name), std::filesystem::copy_options::overwrite_existing);
    return ShotPath(name);
  }
  CPicListInfoDlg pane_;
  std::vector<std::string> notices_;
  std::vector<std::string> messages_;
  std::vector<WorkerCommand> commands_;
};
