// One session of the decode plug-in fed MPEG-TS over RTP on loopback at a
// fixed bit rate, beside ffmpeg receiving and decoding the same packets.
#include <arpa/inet.h>
#include <fcntl.h>
#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "sorrelin/sorrelin.h"
#include "winapi/exports.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Builds a short transport stream with ffmpeg, loads the plug-in from a private folder and drives
// it through functions looked up by ordinal. It then sends the same paced RTP packets to the
// plug-in's port and to a spawned ffmpeg. The plug-in reports back through two callbacks, which
// bump the atomic counters that main prints and compares with the number sent. The order matters:
// both receivers must be listening before the first packet, and the port is closed before CPU time
// and counters are read.
std::atomic<long> g_payloads{0};
std::atomic<long> g_frames{0};

// Stream events of other types are ignored, so the counter can be compared one to one with the
// packets sent.
void OnStream(int32_t, int32_t type, const void*, int32_t, int32_t) {
  if (type == SORRELIN_STREAM_DATA) ++g_payloads;
}
void OnFrame(int32_t, const DECODED_FRAME_INFO*, int32_t) { ++g_frames; }

double CpuSeconds(int who) {
  // User and system time are added, whole seconds and microseconds apart: 1 s + 0 s with 300000 us
  // + 200000 us gives 1.5.
  rusage u{};
  getrusage(who, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int Run(const std::string& command) { return system(command.c_str()); }

// Takes the arguments by value because argv points into the strings, which must stay alive and
// writable until the spawn returns. Gives -1 when the program cannot be started.
pid_t Spawn(std::vector<std::string> args, const std::string& errFile) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  // posix_spawnp returns an error number instead of setting errno, and pid is not meaningful after
  // a failure, so it is reset.
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

template <class F>
F Fn(void* module, uint32_t ordinal) {
  // F must match the real signature behind the ordinal; the cast checks nothing.
  return reinterpret_cast<F>(KavrelFindOrdinal(module, ordinal));
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? atoi(argv[1]) : 5;
  const double mbits = argc > 2 ? atof(argv[2]) : 100.0;
  // "nodecode": the receive path alone (stream callback), no player.
  const bool decode = !(argc > 3 && std::string(argv[3]) == "nodecode");
  const fs::path folder = fs::temp_directory_path() / ("bench_sorrelin_" + std::to_string(getpid()));
  fs::create_directories(folder);
  const fs::path ts = folder / "source.ts";
  // Lossless pictures give a stream of about the bit rate sent.
  if (Run("ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=1280x720:rate=25 -t 4 -c:v libx264 -preset ultrafast "
          "-qp 0 -g 25 -f mpegts " + ts.string()) != 0)
    return 1;
  std::ifstream in(ts, std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  fs::copy_file(SORRELIN_LIBRARY, folder / "libsorrelin.so");
  // The temporary stream is closed at the end of this statement, so the configuration is on disk
  // before the library is loaded.
  std::ofstream(folder / "plug.xml") << "<Config><YUVBack>1</YUVBack><StreamTimeOut>30</StreamTimeOut></Config>";
  void* module = dlopen((folder / "libsorrelin.so").c_str(), RTLD_NOW);
  if (module == nullptr || Fn<int32_t (*)()>(module, 8)() != 0) return 1;
  Fn<int32_t (*)(SORRELIN_STREAM_CBF)>(module, 27)(OnStream);
  int port = -1;
  for (int attempt = 0; attempt < 100 && port < 0; ++attempt) {
    // Even ports from 30000 to 49998, since RTP by custom leaves the odd port above for RTCP. A
    // port counts as taken over when the call answers with that same number; otherwise another is
    // tried, up to 100 times.
    const int candidate = 30000 + 2 * (rand() % 10000);
    if (Fn<int32_t (*)(uint32_t, int32_t, int32_t)>(module, 20)(0, candidate, 0) == candidate) port = candidate;
  }
  if (port < 0) return 1;
  // Without this callback the frame count stays 0, as in a "nodecode" run.
  if (decode) Fn<int32_t (*)(int32_t, SORRELIN_FRAME_CBF)>(module, 28)(port, OnFrame);
  const int ffmpegPort = port + 2000;
  const std::string ffLog = (folder / "ffmpeg.log").string();
  // The info log level is needed because the frame count is later read from this log.
  const pid_t ffmpeg = Spawn({"ffmpeg", "-nostats", "-loglevel", "info", "-threads", "2", "-i",
                              "rtp://127.0.0.1:" + std::to_string(ffmpegPort), "-f", "null", "-"},
                             ffLog);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // ffmpeg opens its socket

  const int sender = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in ours{};
  ours.sin_family = AF_INET;
  ours.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sockaddr_in theirs = ours;
  ours.sin_port = htons(static_cast<uint16_t>(port));
  theirs.sin_port = htons(static_cast<uint16_t>(ffmpegPort));
  // Seven whole 188-byte transport packets, 1316 bytes, which with the headers still fit a usual
  // 1500-byte MTU.
  constexpr size_t kPayload = 7 * 188;
  // The rate counts payload bytes without headers: 100 Mbit/s is 12500000 bytes/s, or about 9498.5
  // packets/s, so 5 s gives 47492 packets.
  const double packetsPerSecond = mbits * 1e6 / 8 / kPayload;
  const long total = static_cast<long>(packetsPerSecond * seconds);
  const double cpu0 = CpuSeconds(RUSAGE_SELF);
  const auto start = Clock::now();
  std::vector<uint8_t> packet(12 + kPayload);
  size_t offset = 0;
  for (long i = 0; i < total; ++i) {
    // Due times are counted from the start and not from the previous packet, so a late wake-up is
    // caught up and does not lower the average rate.
    const auto due = start + std::chrono::duration<double>(i / packetsPerSecond);
    std::this_thread::sleep_until(std::chrono::time_point_cast<Clock::duration>(due));
    // Starts at 1 and wraps with 16 bits: packet index 65535 carries sequence number 0.
    const auto seq = static_cast<uint16_t>(i + 1);
    // RTP video time runs at 90 kHz, so index 9498 at the default rate, just under one second in,
    // is stamped 89995.
    const uint32_t stamp = static_cast<uint32_t>(i * 90000 / packetsPerSecond);
    // RTP version 2 without extensions, payload type 33 (MPEG-TS), then sequence number and
    // timestamp in big-endian order and a constant source identifier of 9.
    const uint8_t header[12] = {0x80, 33, static_cast<uint8_t>(seq >> 8), static_cast<uint8_t>(seq),
                                static_cast<uint8_t>(stamp >> 24), static_cast<uint8_t>(stamp >> 16),
                                static_cast<uint8_t>(stamp >> 8), static_cast<uint8_t>(stamp), 0, 0, 0, 9};
    std::copy(header, header + 12, packet.begin());
    // Starts the file again when less than a full payload is left. The offset stays a multiple of
    // 1316, so payloads keep beginning on a transport packet boundary.
    if (offset + kPayload > data.size()) offset = 0;
    std::copy(data.begin() + static_cast<long>(offset), data.begin() + static_cast<long>(offset + kPayload),
              packet.begin() + 12);
    offset += kPayload;
    sendto(sender, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&ours), sizeof ours);
    sendto(sender, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&theirs), sizeof theirs);
  }
  // Taken before the settling second below, so the packets/s figure covers sending alone.
  const double sendSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  Fn<int32_t (*)(int32_t)>(module, 21)(port);  // the queued margin is drained here
  // Read after the port is closed, so the work of draining is included.
  const double cpu = CpuSeconds(RUSAGE_SELF) - cpu0;
  kill(ffmpeg, SIGINT);
  int status = 0;
  rusage ffUsage{};
  // wait4 gives the usage of this one child; RUSAGE_CHILDREN would add the encoding run at the
  // top. It also ensures the log is complete before it is read.
  wait4(ffmpeg, &status, 0, &ffUsage);
  const double ffCpu = ffUsage.ru_utime.tv_sec + ffUsage.ru_stime.tv_sec +
                       (ffUsage.ru_utime.tv_usec + ffUsage.ru_stime.tv_usec) / 1e6;
  std::ifstream log(ffLog);
  std::string line, lastFrames = "?";
  while (std::getline(log, line)) {
    const size_t at = line.rfind("frame=");
    // Later matches overwrite earlier ones, leaving the final count; "?" remains if ffmpeg
    // reported none.
    if (at != std::string::npos) lastFrames = line.substr(at);
  }
  printf("sent %ld packets (%.1f Mbit/s) in %.2f s\n", total, mbits, sendSeconds);
  printf("sorrelin: %ld payloads delivered (%ld lost), %.0f packets/s, %ld frames decoded, %.2f s CPU (sender included)\n",
         g_payloads.load(), total - g_payloads.load(), g_payloads / sendSeconds, g_frames.load(), cpu);
  printf("ffmpeg:   %s, %.2f s CPU\n", lastFrames.c_str(), ffCpu);
  Fn<int32_t (*)()>(module, 9)();
  fs::remove_all(folder);
  // 0 means that the payload count equals the packets sent, 2 that it differs, and 1 above that
  // the setup failed. Decoded frames and ffmpeg's result do not affect the code.
  return g_payloads == total ? 0 : 2;
}
