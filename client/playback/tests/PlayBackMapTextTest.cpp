// The map texts of the playback page against the tool-check listener as a
// second process: each text reaches the listener and, as JSON, the main
// dialog's WebSocket message; the highlights stay away from the grid-track
// layout.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstring>

#include "DialogTestSupport.h"
#include "ListenerProcess.h"
#include "LiveTestSupport.h"
#include "common/StringConv.h"
#include "core/LaunchPlatformData.h"
#include "core/TaskInfoMgr.h"
#include "live/LiveMessages.h"
#include "playback/CPlayBackMainWnd.h"

namespace {

constexpr uint32_t kBegin = 1766714400;
// The page passes the JSON as a char pointer in wParam of this message, which is how CMapHost
// reads it.
constexpr UINT kWebSocketSend = 11074;

// The main dialog's stand-in: keeps the JSON texts it is sent.
class CMapHost : public CTestPage {
 public:
  // Kept in arrival order and not cleared within a test, so a test notes the size before acting
  // and looks at what was added after it.
  std::vector<std::string> json;
  std::vector<std::pair<std::string, LPARAM>> cameras;  // 11067

 protected:
  // Both messages carry text as a raw pointer, so it is copied into a std::string before the
  // handler returns. They are answered with 0 here; everything else goes on to CTestPage.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kWebSocketSend) {
      json.emplace_back(reinterpret_cast<const char*>(wParam));
      return 0;
    }
    if (message == WM_CELL_SELECT_CAMERA) {
      cameras.emplace_back(reinterpret_cast<const char*>(wParam), lParam);
      return 0;
    }
    return CTestPage::WindowProc(message, wParam, lParam);
  }
};

class PlayBackMapTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SharedWorker();
    OpenLiveSkin();
    // This data is shared by the whole process, which is why TearDown clears the tag again, so
    // that it does not reach later tests.
    CLaunchPlatformLock().Data().previousVersionTag = "RAVUN1.0";
    ASSERT_TRUE(host.CreatePage(40, 40, 900, 640));
    ASSERT_NE(page.CreatePage(host.GetSafeHwnd(), 1, "PlayBack"), 0);
    page.MoveWindow(0, 0, 900, 640);
    // Cells 0 and 1 get the codes pb-map-0 and pb-map-1, which the expected texts repeat. The
    // texts count windows from 1, so cell 1 shows up there as IndexWnd:2.
    for (int i = 0; i < 2; ++i) {
      TASK_BEGIN_INFO camera;
      camera.valid = 1;
      std::snprintf(camera.indexCode, sizeof camera.indexCode, "pb-map-%d", i);
      std::snprintf(camera.decoderTag, sizeof camera.decoderTag, "std264");
      std::memcpy(camera.platformAddress, "10.1.2.3", 8);
      page.SetCellTaskInfo(i, camera);
    }
  }
  // The page's window goes first, while its parent, the host's window, still exists.
  void TearDown() override {
    page.DestroyPage();
    CLaunchPlatformLock().Data().previousVersionTag.clear();
  }
  // The last text the listener got, once it came.
  std::string Next() {
    // An answer that does not start with "text " is returned as it is, so a failed comparison
    // prints what the listener said instead of an empty string.
    const std::string answer = listener.Ask("wait 10000");
    return answer.rfind("text ", 0) == 0 ? listener.Received() : answer;
  }
  // Reads one field of the JSON's "comment" object. The text is converted to UTF-8 before jsoncpp
  // parses it; a parse error comes back as "unparsed: ..." and so fails the caller's comparison
  // with its reason.
  static std::string Comment(const std::string& json, const char* field) {
    Json::Value root;
    Json::CharReaderBuilder reader;
    std::string errors;
    std::istringstream in(AnsiToUtf8(json));
    if (!Json::parseFromStream(reader, in, &root, &errors)) return "unparsed: " + errors;
    return root["comment"][field].asString();
  }

  ListenerProcess listener;
  CMapHost host;
  CPlayBackMainWnd page;
};

TEST_F(PlayBackMapTextTest, HighlightsAndTheGridTrackReachTheMapBothWays) {
  // The order matters: the last step swaps the two cells, after which the codes and window numbers
  // expected by the first three would no longer match.
  const struct {
    std::function<void()> act;
    const char* type;
    const char* text;
  } steps[] = {
      {[&] { page.SendMessage(WM_GIS_HIGHLIGHT_ALL, 0, 0); }, "HighLightList",
       "Type:HighLightList;IndexCode:pb-map-0;IndexWnd:1;IndexCode:pb-map-1;IndexWnd:2;"},
      {[&] { page.SendMessage(WM_GIS_HIGHLIGHT, 1, 1); }, "HighLightPoint",
       "Type:HighLightPoint;IndexCode:pb-map-1;IndexWnd:2;"},
      {[&] { page.OnCloseHighLight(0); }, "ClosePlayBackHighLight", "Type:ClosePlayBackHighLight;IndexCode:pb-map-0;"},
      // The grid track moves cell 1 to cell 0 first.
      {[&] { page.SendMessage(WM_PLAYBACK_BAR_COMMAND, 16, 1); }, "PlayBackGridTrack9",
       "Type:PlayBackGridTrack9;IndexCode:pb-map-1;PlayTime:0;"},
  };
  for (const auto& s : steps) {
    const size_t sent = host.json.size();
    s.act();
    EXPECT_EQ(Next(), s.text) << s.type;
    // Exactly one message per step. The assertion ends the test here if none came, before back()
    // is called on a possibly empty vector.
    ASSERT_EQ(host.json.size(), sent + 1) << s.type;
    EXPECT_EQ(Comment(host.json.back(), "commenttype"), s.type);
    EXPECT_EQ(Comment(host.json.back(), "context"), s.text);
  }
  // The swap of cells 1 and 0 appears in the worker's log as 101 and 100.
  EXPECT_TRUE(WaitWorkerLog("Cmd 30 PLAY_CMD_SWAP_WND (4 bytes) first=101 second=100"));
  // In the grid-track layout no highlight is produced; leaving it closes
  // the grid track.
  page.SendMessage(11027, 3, 0);
  PumpLive();
  // Counted only after the layout change has been pumped, so messages it caused are not taken for
  // highlights.
  const size_t sent = host.json.size();
  page.SendMessage(WM_GIS_HIGHLIGHT, 0, 0);
  page.SendMessage(WM_GIS_HIGHLIGHT_ALL, 0, 0);
  EXPECT_EQ(host.json.size(), sent);
  page.SendMessage(11027, 1, 0);
  PumpLive();
  // Leaving the layout may send more than one message; the first new one, at index sent, has to be
  // the closing text.
  ASSERT_GE(host.json.size(), sent + 1);
  EXPECT_EQ(Comment(host.json[sent], "commenttype"), "ClosePlayBackGridTrack");
  EXPECT_EQ(Comment(host.json[sent], "context"), "Type:ClosePlayBackGridTrack;");
}

TEST_F(PlayBackMapTextTest, ACellsCameraCodeGoesToTheMainDialog) {
  // The same message means different things on each side: the page gets a cell index in wParam,
  // the host gets that cell's camera code as text. The 42 in lParam must pass through unchanged.
  page.SendMessage(WM_CELL_SELECT_CAMERA, 1, 42);
  ASSERT_EQ(host.cameras.size(), 1u);
  EXPECT_EQ(host.cameras[0].first, "pb-map-1");
  EXPECT_EQ(host.cameras[0].second, 42);
}

}  // namespace
