// kavrel_platform: every stand-in the client needs, on 127.0.0.1, for a
// person trying the client and for the end-to-end tests.
//
//   kavrel_platform [--settings FILE] [--out DIR] [--page FILE]
//
// The settings file gives the ports (defaults without one). DIR (default
// "kavrel-platform" in the current folder) keeps the storage server's files
// and "platform.state", written once everything listens: one "name=value"
// line per port and per launch link, and "platform.log", a line for each
// request a stand-in records (PTZ, uploads, WebSocket clients and texts,
// logins at the single-sign-on form, open-API gateway calls) as it arrives.
// DIR also keeps the files the client is pointed at for the links that carry
// an encrypted secret or reach the gateway over HTTPS: "LaunchKey.xml" and
// "ca.pem", named in the state as well. The page (default DIR/index.html)
// lists the launch links.
// Serves until SIGINT or SIGTERM; exits 1 when a stand-in cannot start (a
// port in use is named), 2 on a usage error.
#include <signal.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "LaunchLinks.h"
#include "LocalPlatform.h"

namespace fs = std::filesystem;

namespace {

struct Arguments {
  std::string settings, out = "kavrel-platform", page;
};

bool Parse(int argc, char** argv, Arguments& args) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    if (key == "--settings") args.settings = argv[i + 1];
    else if (key == "--out") args.out = argv[i + 1];
    else if (key == "--page") args.page = argv[i + 1];
    else return false;
  }
  if (args.page.empty()) args.page = (fs::path(args.out) / "index.html").string();
  return argc % 2 == 1;
}

bool WriteState(const fs::path& path, const testbed::LocalPlatform& platform,
                const std::vector<testbed::LAUNCH_LINK>& links) {
  const fs::path partial = path.string() + ".new";
  {
    std::ofstream state(partial, std::ios::trunc);
    for (const auto& e : platform.Endpoints()) state << e.key << "=" << e.port << "\n";
    for (const auto& file : platform.ClientFiles()) state << file.key << "=" << file.path << "\n";
    for (const auto& link : links) state << "link." << link.key << "=" << link.url << "\n";
    if (!state.flush()) return false;
  }
  std::error_code ec;
  fs::rename(partial, path, ec);
  return !ec;
}

void Print(const testbed::LocalPlatform& platform, const std::vector<testbed::LAUNCH_LINK>& links,
           const std::string& page) {
  std::printf("The local platform runs on 127.0.0.1:\n");
  for (const auto& e : platform.Endpoints()) std::printf("  %-15s %5d  %s\n", e.key.c_str(), e.port, e.what.c_str());
  std::printf("\nThe client reads the launch key and trusts the open-API gateway's authority with:\n");
  for (const auto& file : platform.ClientFiles()) std::printf("  %s=%s\n", file.setting.c_str(), file.path.c_str());
  std::printf("\nLaunch links (open them with xdg-open or from the page %s):\n", page.c_str());
  for (const auto& link : links) std::printf("  %s:\n    %s\n", link.title.c_str(), link.url.c_str());
  std::printf("\nStop with Ctrl+C.\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (!Parse(argc, argv, args)) {
    std::fprintf(stderr, "usage: %s [--settings FILE] [--out DIR] [--page FILE]\n", argv[0]);
    return 2;
  }
  testbed::PlatformSettings settings;
  std::string error;
  if (!args.settings.empty() && !testbed::PlatformSettings::Load(args.settings, settings, error)) {
    std::fprintf(stderr, "kavrel_platform: %s\n", error.c_str());
    return 2;
  }
  // The stand-ins' threads inherit the mask: the signals wait for sigwait.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  signal(SIGPIPE, SIG_IGN);

  fs::create_directories(args.out);
  testbed::LocalPlatform platform(settings, (fs::path(args.out) / "storage").string());
  error = platform.Start();
  if (!error.empty()) {
    std::fprintf(stderr, "kavrel_platform: %s\n", error.c_str());
    return 1;
  }
  const auto links = testbed::LaunchLinks(platform, std::time(nullptr));
  if (!testbed::WriteLinkPage(args.page, links)) {
    std::fprintf(stderr, "kavrel_platform: cannot write the page %s\n", args.page.c_str());
    return 1;
  }
  Print(platform, links, args.page);
  if (!WriteState(fs::path(args.out) / "platform.state", platform, links)) {
    std::fprintf(stderr, "kavrel_platform: cannot write %s/platform.state\n", args.out.c_str());
    return 1;
  }
  // What reaches the stand-ins, as it comes, on the screen and in DIR/platform.log.
  std::ofstream journal(fs::path(args.out) / "platform.log", std::ios::app);
  const timespec tick{0, 100 * 1000 * 1000};
  while (sigtimedwait(&stop, nullptr, &tick) < 0) {
    for (const std::string& event : platform.NewEvents()) {
      std::printf("  %s\n", event.c_str());
      journal << event << std::endl;
    }
    std::fflush(stdout);
  }
  std::printf("kavrel_platform: stopping\n");
  return 0;
}
