// The real client program and the tool-check control of a web page in
// another process: the client's impact notice reaches the control through
// the channel, and the page's WebSocket.
//
// The control's header comes first: it names its result codes as the
// window layer's headers would otherwise have defined them as macros.
#include "wrenfeld/CIQorCheckToolActiveX.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "KavrelSandbox.h"
#include "protocol/WorkResultInfo.h"
#include "protocol/WorkResultMsg.h"
#include "testbed/WebSocketTestServer.h"
#include "wobrel/Wobrel.h"

namespace {

std::string Line(const std::string& items) {
  return "QorKavrel://VersionTag:DOLVEX1.0;reqtype:playreal;jexloip:127.0.0.1;jexloport:9;" + items;
}

// The notices the control raises, on its listener thread.
struct NoticeSink : IIQorCheckToolActiveXEvents {
  void NotifyFromApp(const std::u16string& text) override {
    std::lock_guard<std::mutex> lock(mutex);
    texts.push_back(text);
  }
  std::vector<std::u16string> Texts() {
    std::lock_guard<std::mutex> lock(mutex);
    return texts;
  }
  std::mutex mutex;
  std::vector<std::u16string> texts;
};

IMPACT_RESULT_INFO Impact(const char* camera) {
  IMPACT_RESULT_INFO impact;
  std::snprintf(impact.indexCode, sizeof impact.indexCode, "%s", camera);
  return impact;
}

// As the client's own worker reports a map link.
void SendImpact(KavrelSandbox& box, const char* camera) {
  const IMPACT_RESULT_INFO impact = Impact(camera);
  ASSERT_EQ(box.SendFromWorker(COPYDATA_IMPACT, &impact, sizeof impact), 1);
}

}  // namespace

TEST(PeerProgramsTest, AnImpactNoticeReachesTheToolCheckControlInAnotherProcessAndTheWebSocket) {
  KavrelSandbox box;
  box.AddRecordWorker();
  WebSocketTestServer server;
  ASSERT_TRUE(server.Start());
  setenv("KAVREL_WEBSOCKET_PORT", std::to_string(server.Port()).c_str(), 1);
  const pid_t client = box.Start(Line(""), "impact");
  unsetenv("KAVREL_WEBSOCKET_PORT");
  ASSERT_TRUE(box.WaitFor([&] { return box.MainWindow() != 0; }));
  ASSERT_TRUE(server.WaitConnections(1));
  ASSERT_TRUE(box.WaitForLog("impact", "MessCallBack [1]"));
  const HWND main = box.MainWindow();

  // No control listens yet: the notice and its WebSocket text are dropped.
  SendImpact(box, "cam-0");
  CIQorCheckToolActiveX control;
  NoticeSink sink;
  ASSERT_NE(control.Advise(&sink), 0u);
  long started = 0;
  ASSERT_EQ(control.StartupAppAccpetor(&started), 0);
  ASSERT_EQ(started, 1);
  // The listener is up once its thread has made the notice event.
  ASSERT_TRUE(box.WaitFor([] {
    HANDLE event = OpenEventA(SYNCHRONIZE, FALSE, wobrel::kEventName);
    if (event != 0) CloseHandle(event);
    return event != 0;
  }));
  // The same record from a process that is not one of the client's workers is refused.
  IMPACT_RESULT_INFO forged = Impact("cam-9");
  COPYDATASTRUCT data{COPYDATA_IMPACT, sizeof forged, &forged};
  EXPECT_EQ(SendMessageA(main, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 0);
  SendImpact(box, "cam-7");
  ASSERT_TRUE(box.WaitFor([&] { return !sink.Texts().empty(); }));
  EXPECT_EQ(sink.Texts()[0], u"Type:DOLVEX1_0_impact;IndexCode:cam-7;OsdTime:;");
  EXPECT_EQ(sink.Texts().size(), 1u);
  const std::vector<std::string> texts = server.WaitTexts(1);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0],
            R"({"comment":{"commenttype":"DOLVEX1_0_impact","context":"Type:DOLVEX1_0_impact;IndexCode:cam-7;OsdTime:;"}})");

  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(box.WaitExit(client, 20000), 0);
}
