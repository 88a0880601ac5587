// The plug-in's log writer: file modes and wrap, console, and a real TCP
// log server on loopback.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "LogWriter.h"

namespace {

// Drives the log writer through its selectable targets and checks the text that arrives there.
// Each test picks a target with selectLogWriter, writes lines, reads the file, captured stdout or
// TCP peer back, and releases the writer with closeLogWriter. The writer is shared by the whole
// process, so a test that leaves it open would influence the next one. In LogWriterSettings the
// first field is a path or host, and the second is a file mode or port.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(LogWriter, LineBeforeAnyWriterGoesToTheConsole) {
  // Drops a writer an earlier test may have left selected, so the next line has to start the
  // console on its own.
  closeLogWriter();
  testing::internal::CaptureStdout();
  EXPECT_EQ(writeLogLine(7, "", "f.cpp", "Op", 3, "no tag %d", 1), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Logging Started on"), std::string::npos);
  EXPECT_NE(out.find(" no tag 1  [Op:3]\n"), std::string::npos);
  EXPECT_EQ(out.find("[D]"), std::string::npos);
  closeLogWriter();
}

TEST(LogWriter, FileModesAndWrap) {
  const std::string path = testing::TempDir() + "/sorrelin_log_" + std::to_string(getpid()) + ".log";
  // Mode 3 wraps: once the 300-byte limit is reached, writing goes on from the start of the file.
  const LogWriterSettings wrap{path.c_str(), 3, 300};
  ASSERT_EQ(selectLogWriter(LOG_WRITER_FILE, &wrap), 0);
  for (int i = 0; i < 20; ++i) writeLogLine(1, "", "f.cpp", "CRtpSession::Start", 10 + i, "line %02d", i);
  writeLogLine(4, "", "f.cpp", "Op", 1, "last");
  // The writer is still open here, so its lines must reach the file without waiting for a close.
  const std::string wrapped = ReadAll(path);
  // A line that crosses the limit may finish, hence 80 bytes of slack above 300.
  EXPECT_LT(wrapped.size(), 300u + 80u);
  EXPECT_NE(wrapped.find("[E] last  [Op:1]\n"), std::string::npos);
  EXPECT_EQ(wrapped.find("line 00"), std::string::npos);  // overwritten from the start

  const LogWriterSettings append{path.c_str(), 2, 0};
  ASSERT_EQ(selectLogWriter(LOG_WRITER_FILE, &append), 0);
  writeLogLine(1, "", "f.cpp", "Op", 2, "appended");
  const std::string appended = ReadAll(path);
  // Searching backwards from position 0 tests for a prefix: mode 2 must leave the first 40 old
  // bytes in place.
  EXPECT_EQ(appended.rfind(wrapped.substr(0, 40), 0), 0u);
  EXPECT_NE(appended.find("[D] appended  [Op:2]"), std::string::npos);

  const LogWriterSettings truncate{path.c_str(), 1, 0};
  ASSERT_EQ(selectLogWriter(LOG_WRITER_FILE, &truncate), 0);
  EXPECT_EQ(ReadAll(path).find("appended"), std::string::npos);
  EXPECT_NE(ReadAll(path).find("Logging Started on"), std::string::npos);
  closeLogWriter();
  const LogWriterSettings nowhere{"/nonexistent/dir/x.log", 3, 10};
  EXPECT_EQ(selectLogWriter(LOG_WRITER_FILE, &nowhere), -1);
  EXPECT_EQ(selectLogWriter(LOG_WRITER_FILE, nullptr), -1);
  unlink(path.c_str());
}

TEST(LogWriter, SocketWriterSendsToALoopbackServer) {
  const int server = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(server, 1), 0);
  socklen_t length = sizeof addr;
  // The bind asked for port 0, so the port the system chose has to be read back before the writer
  // can connect to it.
  getsockname(server, reinterpret_cast<sockaddr*>(&addr), &length);
  const LogWriterSettings settings{"127.0.0.1", ntohs(addr.sin_port), 0};
  ASSERT_EQ(selectLogWriter(LOG_WRITER_SOCKET, &settings), 0);
  // The listen backlog completes the connection, so selecting the writer before this accept does
  // not block the single thread.
  const int peer = accept(server, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  writeFuncEntry("media_init");
  writeLogLine(4, "mod", "f.cpp", "Op", 12, "hello %s", "there");
  writeFuncExit("media_init", 40);
  writeLogLine(1, "", "f.cpp", "Op", 13, "%s", std::string(2000, 'x').c_str());
  // Closing ends the connection; without it the receive loop below would wait forever after the
  // last byte.
  closeLogWriter();
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = recv(peer, buffer, sizeof buffer, 0)) > 0;) text.append(buffer, static_cast<size_t>(n));
  EXPECT_NE(text.find("Logging Started on"), std::string::npos);
  EXPECT_NE(text.find("\n{ media_init "), std::string::npos);
  EXPECT_NE(text.find("\n[E]:mod:f.cpp:Op:12:hello there"), std::string::npos);
  EXPECT_NE(text.find("\nmedia_init : 40 }"), std::string::npos);
  const size_t last = text.find("\n[D]::f.cpp:Op:13:");
  ASSERT_NE(last, std::string::npos);
  // The 2000-character text is cut: the line takes 1023 bytes with its leading newline, of which
  // the 18-byte prefix leaves 1005 for the x's.
  EXPECT_EQ(text.size() - last, 1023u);
  close(peer);
  close(server);
  // With the listener closed, connecting to the same port is refused and the selection fails.
  const LogWriterSettings closed{"127.0.0.1", ntohs(addr.sin_port), 0};
  EXPECT_EQ(selectLogWriter(LOG_WRITER_SOCKET, &closed), -1);
}

}  // namespace
