// A live camera on a wall window: the wall server hands the camera's stream
// to the decoder behind the window, which pulls it from a real RTSP media
// server and decodes it, and stops it again.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "WallDecoder.h"
#include "WallFixtures.h"
#include "WallServer.h"
#include "druvex/DruvexWire.h"
#include "soaptestbed/TestSupport.h"
#include "testbed_media/MediaServer.h"

namespace {

// The longest a single wait may last; a wait whose condition holds returns early, so a passing run
// does not spend it.
constexpr int kLimitMs = 20000;

vms::DecoderInfo Decoder(int port, const std::string& password) {
  return testbed::LocalDecoder(port, "admin", password);
}

bool Holds(const testbed::WallDecoder::State& s, const std::string& line) {
  // Compares whole lines and looks at the entire history, so it tells that a line appeared, not
  // when or in which order.
  return std::find(s.shown.begin(), s.shown.end(), line) != s.shown.end();
}

// A port of 127.0.0.1 that refuses connections.
int ClosedPort() {
  const std::string url = soaptestbed::RefusedUrl("");
  // The port is what follows the last colon; stoi stops at the first character that is not a
  // digit.
  return std::stoi(url.substr(url.rfind(':') + 1));
}

// Joins the whole chain in one process: Live sends the request to the wall server, which asks the
// stream source for the camera's address and passes it to the decoder, which pulls the video from
// the media server. The tests then compare what each end has noted.
class WallLiveDecodingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(media_.Start());
    // "cam-1" becomes the media server's address for "/wall/cam-1"; an empty code gives an empty
    // address, which the wall server answers with its "no stream for camera" refusal.
    server_.SetStreamSource([this](const std::string& code) { return code.empty() ? "" : media_.Url("/wall/" + code); });
  }
  httplib::Result Live(const std::string& method, int window, const std::string& query = "") {
    // 11 is the wall's id in the fixture. With another number the window would not be found, and
    // the request would succeed without reaching the decoder.
    const std::string path = "/api/tvwall/11/wnd/" + std::to_string(window) + "/realplay" + query;
    return method == "PUT" ? client_.Put(path, "", "application/protobuf") : client_.Delete(path);
  }

  // The order of these members matters, as each is built from earlier ones: mkstemp writes the
  // real name into file_, the decoder takes that name, the wall server's model takes the decoder's
  // port, and the client takes the wall server's port. Destruction runs backwards, so the media
  // server outlives the wall server that asks it for addresses.
  char file_[32] = "/tmp/wall-live-XXXXXX";
  int fd_ = mkstemp(file_);
  testbed::MediaServer media_;
  testbed::WallDecoder decoder_{file_, "pw-1"};
  testbed::WallServer server_{testbed::OneWallDecoded(Decoder(decoder_.Port(), "pw-1"))};
  httplib::Client client_{"127.0.0.1", server_.Port()};

  void TearDown() override {
    close(fd_);
    std::remove(file_);
  }
};

}  // namespace

TEST_F(WallLiveDecodingTest, TheWindowsDecoderShowsTheCameraUntilItIsStopped) {
  auto put = Live("PUT", 111, "?index_code=cam-1");
  ASSERT_TRUE(put);
  EXPECT_EQ(put->status, 200);
  vms::Wnd answer;
  ASSERT_TRUE(answer.ParseFromString(put->body));
  EXPECT_EQ(answer.wnd_id(), 111);
  EXPECT_EQ(answer.status(), 1);
  EXPECT_EQ(answer.camera().index_code(), "cam-1");
  // Window 111 is the decoder's channel 2; a picture of the media server's
  // size proves the video arrived and decodes.
  const std::string shows = "channel 2 shows " + media_.Url("/wall/cam-1");
  EXPECT_TRUE(decoder_.WaitUntil([&](const auto& s) { return Holds(s, shows) && Holds(s, "channel 2 picture 640x360"); },
                                 kLimitMs));
  EXPECT_TRUE(media_.WaitPlays(1, std::chrono::milliseconds(kLimitMs)));

  // Another camera on the same window replaces the first.
  ASSERT_TRUE(Live("PUT", 111, "?index_code=cam-2"));
  EXPECT_TRUE(decoder_.WaitUntil(
      [&](const auto& s) { return Holds(s, "channel 2 stops") && Holds(s, "channel 2 shows " + media_.Url("/wall/cam-2")); },
      kLimitMs));
  // The history keeps the first camera's picture line, so the second camera's picture is proven by
  // a count of two, not by the line being there.
  EXPECT_TRUE(decoder_.WaitUntil(
      [](const auto& s) { return std::count(s.shown.begin(), s.shown.end(), "channel 2 picture 640x360") == 2; },
      kLimitMs)) << ::testing::PrintToString(media_.Requests());

  auto stop = Live("DELETE", 111);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->status, 200);
  // One stop came from cam-2 replacing cam-1, the other from the DELETE; the two teardowns at the
  // media server pair up the same way.
  EXPECT_TRUE(decoder_.WaitUntil(
      [](const auto& s) { return std::count(s.shown.begin(), s.shown.end(), "channel 2 stops") == 2; }, kLimitMs));
  EXPECT_TRUE(media_.WaitTeardowns(2, std::chrono::milliseconds(kLimitMs))) << ::testing::PrintToString(media_.Requests());
  const auto state = decoder_.Snapshot();
  // Two starts and one stop make three logins and three logouts: each request has its own login,
  // and replacing a camera costs no extra one.
  EXPECT_EQ(state.logins, (std::vector<std::string>{"admin:pw-1", "admin:pw-1", "admin:pw-1"}));
  EXPECT_EQ(state.logouts, 3);
}

TEST_F(WallLiveDecodingTest, WhatTheDecoderCannotDoIsTheWallServersRefusal) {
  const struct {
    const char* name;
    vms::DecoderInfo decoder;
    std::string query;
    // A part of the error text, searched for inside the whole message.
    const char* refusal;
  } cases[] = {
      {"wrong login", Decoder(decoder_.Port(), "other"), "?index_code=cam-1", "refused the login"},
      {"decoder gone", Decoder(ClosedPort(), "pw-1"), "?index_code=cam-1", "cannot be reached"},
      // An address from outside that is no RTSP stream is not opened.
      {"file address", Decoder(decoder_.Port(), "pw-1"), "?url=file:///etc/passwd", "refused channel 1 (17)"},
      {"no camera", Decoder(decoder_.Port(), "pw-1"), "", "no stream for camera"},
  };
  for (const auto& c : cases) {
    // Replaces the whole model, so the same running server meets a different decoder record in
    // each case; the stream source stays.
    server_.SetModel(testbed::OneWallDecoded(c.decoder));
    auto put = Live("PUT", 110, c.query);
    ASSERT_TRUE(put) << c.name;
    EXPECT_EQ(put->status, 500) << c.name;
    vms::ErrorInfo error;
    ASSERT_TRUE(error.ParseFromString(put->body)) << c.name;
    EXPECT_NE(error.error_info().find(c.refusal), std::string::npos) << c.name << ": " << error.error_info();
  }
  const auto state = decoder_.Snapshot();
  // Only the file address gets as far as a channel: the wrong login ends at the login, the closed
  // port is never reached, and the missing camera is refused before the decoder is asked.
  EXPECT_EQ(state.shown, std::vector<std::string>{"channel 1 refuses file:///etc/passwd"});
  EXPECT_EQ(media_.SessionCount(), 0);
  // A window with no decoder in its record reaches none.
  server_.SetModel(testbed::OneWall());
  auto plain = Live("PUT", 110, "?index_code=cam-1");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->status, 200);
  // The status 200 alone would not show that the decoder was left out, so the number of logins
  // must not have grown.
  EXPECT_EQ(decoder_.Snapshot().logins.size(), state.logins.size());
}

TEST_F(WallLiveDecodingTest, OnlyALoggedInPeerMayTellTheDecoderWhatToShow) {
  // Speaks the decoder's protocol directly over one connection, since the login state under test
  // belongs to the connection.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(decoder_.Port()));
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  std::string start;
  // The body is the channel number in four bytes, then the address; substr(0, 4) below is
  // therefore channel 1 with no address.
  druvex_wire::PutInt(start, 1);
  start += media_.Url("/wall/cam-1");
  // Two zero-filled fields of 64 bytes: the user name starts at 0 and the password at 64.
  std::string login(128, '\0');
  login.replace(0, 5, "admin");
  login.replace(64, 4, "pw-1");
  // The order is the test: the same kind of request gets 1 before the login and 17 after it, where
  // only the address is missing, and after the logout the answer is 1 again.
  const struct {
    uint32_t kind;
    std::string body;
    uint32_t status;
  } steps[] = {
      {druvex_wire::DYNAMIC_START, start, 1},
      {druvex_wire::LOGIN, login, 0},
      {druvex_wire::DYNAMIC_START, start.substr(0, 4), 17},
      {druvex_wire::LOGOUT, "", 0},
      {druvex_wire::DYNAMIC_STOP, start.substr(0, 4), 1},
  };
  for (const auto& step : steps) {
    // No step expects 99, so a status that was never filled in cannot pass.
    uint32_t status = 99;
    int32_t value = 0;
    ASSERT_TRUE(druvex_wire::SendRequest(fd, step.kind, step.body));
    ASSERT_TRUE(druvex_wire::ReadAnswer(fd, status, value));
    EXPECT_EQ(status, step.status) << step.kind;
  }
  close(fd);
  // The one start with an address came before the login, so nothing may have been shown.
  EXPECT_TRUE(decoder_.Snapshot().shown.empty());
}
