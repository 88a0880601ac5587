// The camera list pane in a page window of its own, for the list's tests:
// cameras added as the main dialog adds them, rows read back, the list's
// own notifications sent as the skin sends them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "LiveTestSupport.h"
#include "codepage/codepage.h"
#include "core/TaskInfoMgr.h"
#include "mfc/CWinAppEx.h"
#include "playback/CCameraListWnd.h"
#include "solvind32/Solvind32.h"

class CameraListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenLiveSkin();
    ASSERT_TRUE(host.CreatePage(30, 30, 240, 588));
    app.m_pMainWnd = &host;
    ASSERT_NE(list.CreateList(host.GetSafeHwnd()), 0u);
    list.MoveWindow(0, 0, 240, 588);
    list.ShowWindow(SW_SHOW);
    list.OnPageChange(0);
  }
  void TearDown() override {
    list.RemoveAll();
    list.DestroyList();
    app.m_pMainWnd = nullptr;
    CTaskInfoMgr::GetInstance()->Clear();
  }
  TASK_BEGIN_INFO Add(const char* code, const char* utf8Name, int readd = 0) {
    TASK_BEGIN_INFO camera;
    camera.valid = 1;
    std::snprintf(camera.indexCode, sizeof camera.indexCode, "%s", code);
    std::snprintf(camera.cameraName, sizeof camera.cameraName, "%s", codepage::Utf8ToGbk(utf8Name).c_str());
    CTaskInfoMgr::GetInstance()->AddTaskInfo(camera);
    list.AddCamera(camera, readd);
    return camera;
  }
  std::string Row(int i) { return codepage::GbkToUtf8(list.RowText(i)); }
  void Notify(int kind, int row) {
    SKIN_LIST_NOTIFY n{};
    n.kind = kind;
    n.row = row;
    n.list = list.Find("ListViewCameraList");
    list.SendMessage(WM_SKIN_LIST_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
  }

  CWinAppEx app;
  CTestPage host;
  CCameraListWnd list;
};
