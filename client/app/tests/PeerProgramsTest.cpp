// The real client program with the programs around it: the debug tool that
// drives its debug link and the player container that hosts its pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CBrisquelDlg.h"
#include "KavrelSandbox.h"
#include "Screenshots.h"
#include "common/StringConv.h"
#include "core/MainUIMessages.h"
#include "protocol/WorkResultInfo.h"
#include "protocol/WorkResultMsg.h"
#include "mfc/CImage.h"
#include "corvantix/CCorvantixCtrl.h"
#include "solvind32/CSkinTestDriver.h"
#include "winapi/registry.h"

namespace {

namespace fs = std::filesystem;
constexpr size_t npos = std::string::npos;

std::string Line(const std::string& items) {
  return "QorKavrel://VersionTag:DOLVEX1.0;reqtype:playreal;jexloip:127.0.0.1;jexloport:9;" + items;
}

template <typename Condition>
bool PumpUntil(Condition done, int limitMs = 20000) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    CSkinTestDriver::Pump();
    Sleep(5);
  }
  return true;
}

}  // namespace

TEST(PeerProgramsTest, TheDebugToolConnectsCapturesAndLetsGoOfTheRealClient) {
  KavrelSandbox box;
  box.AddWorker();
  const pid_t client = box.Start(Line(""), "debugtool");
  ASSERT_TRUE(box.WaitForLog("Vellicor", "Cmd 29"));
  ASSERT_NE(OpenSkinA("skin\\Brisquel\\Brisquel.dui", "skin\\Brisquel\\Brisquel.skn", 0, 0, 0), nullptr);
  {
    CBrisquelDlg tool;
    std::vector<std::string> opened;
    tool.openPath = [&](const std::string& path) { opened.push_back(path); };
    ASSERT_TRUE(tool.Create(102));
    tool.ShowWindow(SW_SHOW);
    CSkinTestDriver driver(tool.m_hWnd);
    ASSERT_TRUE(driver.Click("Btn1003"));
    // The client's greeting came inside the start, above the connecting row.
    ASSERT_EQ(tool.list().GetItemCount(), 2);
    EXPECT_EQ(AnsiToUtf8(tool.list().GetItemText(0, 2)), "开始调试成功,已连接到播放器");
    EXPECT_EQ(AnsiToUtf8(tool.list().GetItemText(0, 1)), "信息");
    EXPECT_EQ(AnsiToUtf8(tool.list().GetItemText(1, 2)), "开始调试,正在连接播放器程序...");
    EXPECT_TRUE(tool.connected());
    EXPECT_EQ(tool.baseFolder(), box.ProgramFolder().string() + "/");
    EXPECT_TRUE(box.WaitForLog("Vellicor", "Cmd 24"));

    ASSERT_TRUE(driver.Click("Btn1007"));
    EXPECT_TRUE(box.WaitForLog("Vellicor", "Cmd 25"));
    EXPECT_EQ(AnsiToUtf8(driver.Text("Btn1007")), "停止抓录");
    // The client's folder now drives what the tool opens.
    ASSERT_TRUE(driver.Click("Btn1008"));
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), box.ProgramFolder().string() + "/DebugTool/Record/");
    EXPECT_TRUE(driver.SavePng(ArtifactPath("brisquel_with_client.png")));
    tool.DestroyWindow();
  }
  FreeSkin();
  // The closing tool turned the workers' debug output off again.
  EXPECT_TRUE(box.WaitFor([&] { return CountOf(box.WorkerLog(), "Cmd 24") == 2; }));
  EXPECT_EQ(CountOf(box.LogOf("debugtool"), "DebugMode"), 2);
  PostMessageA(box.MainWindow(), WM_CLOSE, 0, 0);
  EXPECT_EQ(box.WaitExit(client, 20000), 0);
}

namespace {

struct HostSink : ICorvantixEvents {
  void OperEndNotify(const std::string& text, long key) override { notices.emplace_back(text, key); }
  std::vector<std::pair<std::string, long>> notices;
};

// Whether the centres of the four cells of a 2 x 2 grid filling the window
// show one colour other than the control's white: the client has painted
// every cell of its page.
bool ShowsFourPaintedCells(HWND window, int width, int height) {
  const std::string picture = (fs::temp_directory_path() / ("kavrel-host-" + std::to_string(getpid()) + ".png")).string();
  if (!SaveWindowPng(window, picture.c_str())) return false;
  CImage image;
  const bool loaded = image.Load(picture.c_str()) == S_OK;
  fs::remove(picture);
  if (!loaded) return false;
  HDC screen = GetDC(0);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, image.GetWidth(), image.GetHeight());
  HGDIOBJ old = SelectObject(memory, bitmap);
  image.Draw(memory, 0, 0);
  std::vector<COLORREF> colours;
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 2; ++column)
      colours.push_back(GetPixel(memory, width / 4 + column * width / 2, height / 4 + row * height / 2));
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(0, screen);
  const COLORREF first = colours[0];
  return first != RGB(0xFF, 0xFF, 0xFF) && first != CLR_INVALID &&
         std::all_of(colours.begin(), colours.end(), [first](COLORREF c) { return c == first; });
}

// The sandbox's client registered as the handler of its URL scheme, as
// the installer leaves it, and a control that has started it and adopted
// its live page; the client's process id.
DWORD HostTheClient(KavrelSandbox& box, CCorvantixCtrl& control) {
  const std::string command = "\"" + (box.ProgramFolder() / "Kavrel.exe").string() + "\" \"%1\"";
  HKEY key = 0;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, "qorkavrel\\shell\\open\\command", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return 0;
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                 static_cast<DWORD>(command.size() + 1));
  RegCloseKey(key);
  if (!control.Create(0, RECT{40, 40, 840, 540})) return 0;
  if (control.ContainOCX_Init("ReqType:PlayReal;WndCount:4;") != 1) return 0;
  if (!PumpUntil([&] { return control.ContainOCX_GetInitState() == 0 && IsWindow(control.realPlayWindow()); }))
    return 0;
  DWORD clientPid = 0;
  GetWindowThreadProcessId(box.MainWindow(), &clientPid);
  return clientPid;
}

}  // namespace

TEST(PeerProgramsTest, ThePlayerContainerAdoptsTheRealClientsLivePageAndClosesIt) {
  KavrelSandbox box;
  box.AddRecordWorker();
  CCorvantixCtrl control;
  HostSink sink;
  control.SetEventSink(&sink);
  const DWORD clientPid = HostTheClient(box, control);
  ASSERT_NE(clientPid, 0u);
  const HWND main = box.MainWindow();
  EXPECT_FALSE(IsWindowVisible(main)) << "started hidden: the host shows its page";

  // The live page is a child of the control now, sized to it, across processes.
  const HWND page = control.realPlayWindow();
  DWORD pagePid = 0;
  GetWindowThreadProcessId(page, &pagePid);
  EXPECT_EQ(pagePid, clientPid);
  EXPECT_EQ(GetParent(page), control.window());
  RECT client{}, placed{};
  GetClientRect(control.window(), &client);
  GetClientRect(page, &placed);
  EXPECT_EQ(placed.right, client.right);
  EXPECT_EQ(placed.bottom, client.bottom);
  ASSERT_TRUE(PumpUntil([&] { return ShowsFourPaintedCells(control.window(), client.right, client.bottom); }))
      << "the client's cells inside the host";
  EXPECT_TRUE(CSkinTestDriver(control.window()).SavePng(ArtifactPath("corvantix_real_client.png")));

  // A snapshot the worker reports reaches the page's control as its notice.
  SNAP_FILE_INFO file;
  std::snprintf(file.folder, sizeof file.folder, "%s", "/pics/");
  std::snprintf(file.fileName, sizeof file.fileName, "%s", "s1.jpg");
  std::snprintf(file.camera, sizeof file.camera, "%s", "c1");
  box.SendFromWorker(PLAY_COPYDATA_SNAPFILE, &file, sizeof file, 0);
  ASSERT_TRUE(PumpUntil([&] { return !sink.notices.empty(); }));
  EXPECT_EQ(sink.notices[0].first, R"({"AssoCamera":"c1","FilePath":"/pics/s1.jpg","PargossTag":"","bIsRecord":"0"})");
  EXPECT_EQ(sink.notices[0].second, 3);

  // "exit:1" in any case closes the client.
  EXPECT_EQ(control.ContainOCX_Do("EXIT:1"), 0);
  EXPECT_TRUE(PumpUntil([&] { return !KavrelSandbox::IsAlive(static_cast<pid_t>(clientPid)); }));
}

TEST(PeerProgramsTest, DestroyingThePlayerContainerClosesTheRealClient) {
  KavrelSandbox box;
  auto control = std::make_unique<CCorvantixCtrl>();
  const DWORD clientPid = HostTheClient(box, *control);
  ASSERT_NE(clientPid, 0u);
  control.reset();
  EXPECT_TRUE(PumpUntil([&] { return !KavrelSandbox::IsAlive(static_cast<pid_t>(clientPid)); }));
}
