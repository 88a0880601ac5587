/*
 * Runs the folder picker and the file dialog for real and plays the user's part from a timer. Each
 * test queues its steps first and then makes the blocking modal call; the timer takes the steps
 * one by one, finds the window by class name and posts clicks to it. What the steps read from the
 * dialogs is kept in locals of the test and checked after the call returns. A temporary folder
 * tree made for each test gives the lists known rows.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <string>

#include "Screenshots.h"
#include "codepage/codepage.h"
#include "mfc/CFileDialog.h"
#include "mfc/ShellFolder.h"
#include "solvind32/CSkinTestDriver.h"
#include "wistrel/CInfoBox.h"

namespace {

// What the user does, one step per timer tick, on whichever window the
// step names; the ticks run inside the dialogs' modal loops.
std::deque<std::function<void()>> g_steps;

void Tick(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  // The timer ends itself on the first tick that finds the queue empty, one tick after the last
  // step.
  if (g_steps.empty()) {
    KillTimer(hwnd, id);
    return;
  }
  // The step leaves the queue before it runs, so a tick dispatched from within it would take the
  // next step and not repeat this one.
  auto step = std::move(g_steps.front());
  g_steps.pop_front();
  step();
}

// Must be called before the modal call, which does not return until the steps have closed the
// dialog. The new steps replace whatever an earlier script left over.
void Script(std::deque<std::function<void()>> steps) {
  g_steps = std::move(steps);
  SetTimer(CSkinTestDriver::TimerWindow(), 1, 5, Tick);
}

// The lookup happens when a step runs, not when the script is written, because the dialog does not
// exist until the modal call opens it.
CSkinTestDriver On(const char* className) { return CSkinTestDriver(CSkinTestDriver::FindOwnWindow(className)); }

class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the template has to be a writable array.
    char dir[] = "/tmp/dialogsXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    base_ = dir;
    mkdir((base_ + "/alpha").c_str(), 0755);
    mkdir((base_ + "/beta").c_str(), 0755);
    std::ofstream(base_ + "/beta/old.mp4") << "x";
    std::ofstream(base_ + "/beta/note.txt") << "x";
  }
  void TearDown() override {
    CSkinTestDriver::Pump();
    // rmdir removes only empty folders, so the files go first, then the two subfolders, then the
    // base.
    for (const char* f : {"/beta/old.mp4", "/beta/note.txt"}) std::remove((base_ + f).c_str());
    rmdir((base_ + "/alpha").c_str());
    rmdir((base_ + "/beta").c_str());
    rmdir(base_.c_str());
  }
  std::string base_;
};

TEST_F(DialogsTest, FolderPickerReturnsTheFolderChosen) {
  ShellFolder_SetStartFolder(base_.c_str());
  std::string title = codepage::Utf8ToGbk("请选择存储位置");
  std::string shownTitle;
  // The steps hold references to this test's locals; that works because they run inside the modal
  // call below, while those locals are alive.
  Script({
      [&] { shownTitle = On("FolderPickerWnd").Text("PickTitle"); },
      [] { On("FolderPickerWnd").PostClickRow("ListFolders", 1); },  // into "beta"
      [] { On("FolderPickerWnd").PostClick("BtnOK"); },
  });
  char name[MAX_PATH] = {};
  BROWSEINFOA bi{0, nullptr, name, title.c_str(), BIF_RETURNONLYFSDIRS, nullptr, 0, 0};
  LPITEMIDLIST list = SHBrowseForFolderA(&bi);
  ASSERT_NE(list, nullptr);
  char path[MAX_PATH] = {};
  ASSERT_TRUE(SHGetPathFromIDListA(list, path));
  // The returned id list belongs to the caller, who frees it once the path has been read from it.
  CoTaskMemFree(list);
  EXPECT_EQ(std::string(path), base_ + "/beta");
  EXPECT_STREQ(name, "beta");
  EXPECT_EQ(shownTitle, title);
}

TEST_F(DialogsTest, CancelledFolderPickerGivesNothing) {
  ShellFolder_SetStartFolder(base_.c_str());
  Script({[] { On("FolderPickerWnd").PostClick("BtnCancel"); }});
  BROWSEINFOA bi{};
  EXPECT_EQ(SHBrowseForFolderA(&bi), nullptr);
}

TEST_F(DialogsTest, SaveAsAddsTheExtensionAndKeepsTheReadOnlyTick) {
  CFileDialog dlg(FALSE, ".mp4", "2024115_cam/1", 2099459, "MP4 (*.mp4)|*.mp4|All Files (*.*)|*.*||");
  dlg.SetInitialFolder((base_ + "/beta").c_str());
  std::string proposed;
  bool readOnlyShown = false;
  Script({
      [&] {
        proposed = On("FileDialogWnd").Text("EditFileName");
        readOnlyShown = On("FileDialogWnd").Checked("CheckReadOnly");
      },
      [] { On("FileDialogWnd").PostClick("BtnSave"); },
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(proposed, "2024115_cam_1");  // a proposed name never names a folder
  EXPECT_TRUE(readOnlyShown);
  // The slash in the proposed "2024115_cam/1" has become an underscore, and the default extension
  // is added because the name typed has none.
  EXPECT_EQ(std::string(dlg.GetPathName()), base_ + "/beta/2024115_cam_1.mp4");
  EXPECT_EQ(dlg.GetFileExt(), "mp4");
  EXPECT_TRUE(dlg.GetReadOnlyPref());
}

TEST_F(DialogsTest, SaveAsAsksBeforeReplacing) {
  // The prompt flag makes saving over an existing file open a question box, and hiding the
  // read-only box is why the preference is expected to be false at the end.
  CFileDialog dlg(FALSE, ".mp4", "x", OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
                  "MP4 (*.mp4)|*.mp4|All Files (*.*)|*.*||");
  dlg.SetInitialFolder(base_.c_str());
  std::string question;
  Script({
      [] { On("FileDialogWnd").PostClickRow("ListFiles", 1); },  // into "beta"
      [] { On("FileDialogWnd").PostClickRow("ListFiles", 0); },  // its only .mp4: "old.mp4"
      [] { On("FileDialogWnd").PostClick("BtnSave"); },
      [&] {
        // Two dialogs are open at this point: the question box runs on top of the file dialog, and
        // the timer keeps ticking in its loop.
        question = On(CInfoBox::kClassName).Text("InfoText");
        // Pictures of both for a person to look at.
        On("FileDialogWnd").SavePng(ArtifactPath("save_as.png"));
        On(CInfoBox::kClassName).SavePng(ArtifactPath("replace_question.png"));
        // Answering No has to leave the file dialog open with its name intact, so that the next
        // step can press Save again and get the question a second time.
        On(CInfoBox::kClassName).PostClick("BtnNo");
      },
      [] { On("FileDialogWnd").PostClick("BtnSave"); },
      [] { On(CInfoBox::kClassName).PostClick("BtnYes"); },
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(codepage::GbkToUtf8(question), "old.mp4 已存在。\r\n要替换它吗？");
  EXPECT_EQ(std::string(dlg.GetPathName()), base_ + "/beta/old.mp4");
  EXPECT_FALSE(dlg.GetReadOnlyPref());
}

TEST_F(DialogsTest, SaveAsCancelAndFilters) {
  // The filter string is a row of text|pattern pairs closed by a double bar, so these four fields
  // make two filters.
  auto filters = CFileDialog::ParseFilter("MP4 (*.mp4)|*.mp4|All Files (*.*)|*.*||");
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].pattern, "*.mp4");
  EXPECT_EQ(filters[1].text, "All Files (*.*)");
  CFileDialog dlg(FALSE, ".mp4", "y", 0, "MP4 (*.mp4)|*.mp4|All Files (*.*)|*.*||");
  dlg.SetInitialFolder((base_ + "/beta").c_str());
  int rowsMp4 = 0, rowsAll = 0;
  Script({
      [&] { rowsMp4 = SkinList_GetItemCount(On("FileDialogWnd").Control("ListFiles")); },
      [] { On("FileDialogWnd").PostSelect("ComboType", 1); },
      [&] { rowsAll = SkinList_GetItemCount(On("FileDialogWnd").Control("ListFiles")); },
      [] { On("FileDialogWnd").PostClick("BtnCancel"); },
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // Only old.mp4 passes the first filter; choosing the second one refills the list and note.txt
  // joins it.
  EXPECT_EQ(rowsMp4, 1);
  EXPECT_EQ(rowsAll, 2);
  EXPECT_TRUE(dlg.GetPathName().IsEmpty());
}

}  // namespace
