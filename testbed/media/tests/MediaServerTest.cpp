/*
 * Checks the media server from outside: ffprobe reads its streams, ffmpeg prepares a file for it,
 * and the built program runs as a child process. RunCommand carries the shell commands, and Probe
 * cuts the output to the one line the tests compare. Most servers start on port 0 and are then
 * asked for the port or URL they got.
 */
#include "testbed_media/MediaServer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using namespace std::chrono_literals;

// The exit status is dropped, so a caller judges by the text alone; a pipe that does not open
// gives an empty string.
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  return out;
}

// What ffprobe, an outside client, reads of the stream at url over TCP:
// "codec,width,height" of its video.
std::string Probe(const std::string& url) {
  // The quotes keep ? and & in the URL from the shell, and 2>&1 puts ffprobe's errors in the text
  // a failed comparison prints.
  const std::string out = RunCommand("timeout 60 ffprobe -v error -rtsp_transport tcp -select_streams v:0 -show_entries "
                    "stream=codec_name,width,height -of csv=p=0 '" + url + "' 2>&1");
  return out.substr(0, out.find('\n'));
}

TEST(MediaServerTest, ATestPatternOfTheAskedSizeUnderAnyPath) {
  testbed::MediaServer::Options options;
  options.width = 320;
  options.height = 240;
  testbed::MediaServer server(options);
  ASSERT_TRUE(server.Start(0));
  EXPECT_GT(server.Port(), 0);
  EXPECT_EQ(Probe(server.Url("/pcnvr/abc?x=1")), "h264,320,240");
  EXPECT_EQ(Probe(server.Url("/127.0.0.1:554/yorlin://127.0.0.1:7302:7:0:SUB:UDP?cnid=1&pnid=1&auth=50")),
            "h264,320,240");
  EXPECT_GE(server.SessionCount(), 2);
}

TEST(MediaServerTest, APreparedFileIsServedAsItIs) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("media-server-" + std::to_string(getpid()) + ".ts");
  RunCommand("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=176x144:rate=25 -t 4 -c:v libx264 -preset "
             "ultrafast -f mpegts '" + file.string() + "'");
  testbed::MediaServer::Options options;
  options.file = file.string();
  testbed::MediaServer server(options);
  ASSERT_TRUE(server.Start(0));
  EXPECT_EQ(Probe(server.Url("/file/1")), "h264,176,144");
  std::filesystem::remove(file);
}

TEST(MediaServerTest, ThePortInUseIsRefused) {
  testbed::MediaServer first;
  ASSERT_TRUE(first.Start(0));
  testbed::MediaServer second;
  EXPECT_FALSE(second.Start(first.Port()));
}

TEST(MediaServerTest, TheProgramTellsItsPortAndServesUntilInterrupted) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char program[] = "./media_server";
  char size[] = "--size";
  char value[] = "160x120";
  char* argv[] = {program, size, value, nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end closed, a child that dies early gives fscanf an end of file
  // instead of an endless wait.
  close(out[1]);
  FILE* lines = fdopen(out[0], "r");
  unsigned port = 0;
  // The program prints this line after it listens and has set its handlers, so the probe can
  // connect and the later SIGINT ends it with status 0.
  EXPECT_EQ(fscanf(lines, "port %u", &port), 1);
  EXPECT_EQ(Probe("rtsp://127.0.0.1:" + std::to_string(port) + "/live/1"), "h264,160,120");
  kill(pid, SIGINT);
  int status = -1;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ends by itself on the interrupt";
  fclose(lines);
}

}  // namespace
