#include "PlatformProcess.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "KavrelSandbox.h"

namespace fs = std::filesystem;

PlatformProcess::PlatformProcess(KavrelSandbox& box) : box_(box), out_(box.Root() / "platform") {}

PlatformProcess::~PlatformProcess() {
  if (pid_ > 0 && KavrelSandbox::IsAlive(pid_)) {
    kill(pid_, SIGTERM);
    if (box_.WaitExit(pid_, 10000) < 0) kill(pid_, SIGKILL);
  }
}

namespace {

// Every stand-in a client reaches has a port setting.
const char* const kPortKeys[] = {"front_port",     "media_port",   "storage_port", "websocket_port",
                                 "decoder_port",   "vms_port",     "gateway_port", "sso_port",
                                 "sso_login_port", "openapi_port", "search_port",  "case_tool_port",
                                 "wall_app_port",  "wall_port",    "recordings_port", "cascade_port"};

bool PortFree(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool free = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return free;
}

// Free ports below the range the system gives a connection's own end: no
// connection made while the platform is down for a restart takes one of
// them (a port 0 would be one of that range).
std::vector<int> ChoosePorts(size_t count) {
  int low = 32768;
  std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low;
  const int first = std::max(10000, low - 16000);
  std::mt19937 pick(std::random_device{}());
  std::uniform_int_distribution<int> in(first, std::max(first, low - 1));
  std::vector<int> ports;
  while (ports.size() < count) {
    const int port = in(pick);
    if (std::find(ports.begin(), ports.end(), port) == ports.end() && PortFree(port)) ports.push_back(port);
  }
  return ports;
}

}  // namespace

bool PlatformProcess::Start(const fs::path& page) {
  fs::create_directories(out_);
  page_ = page;
  // A port chosen here may be taken before the platform listens on it (by
  // another test choosing the same way): the platform then ends saying so,
  // and it starts again on other ports.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    {
      const std::vector<int> ports = ChoosePorts(std::size(kPortKeys));
      std::ofstream settings(out_ / "platform.ini");
      for (size_t i = 0; i < std::size(kPortKeys); ++i) settings << kPortKeys[i] << " = " << ports[i] << "\n";
    }
    if (Run()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
  }
}

bool PlatformProcess::Stop() {
  if (pid_ <= 0) return true;
  kill(pid_, SIGTERM);
  const bool ended = box_.WaitExit(pid_, 20000) == 0;
  pid_ = -1;
  return ended;
}

bool PlatformProcess::Restart() {
  if (!Stop()) return false;
  {
    std::ofstream settings(out_ / "platform.ini");
    for (const char* key : kPortKeys) settings << key << " = " << Value(key) << "\n";
  }
  // The ports were free for a moment: another process may have one of them
  // for a while (another test's server), and the platform then ends saying
  // which; it is started again until they are free.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    if (Run()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
}

bool PlatformProcess::Run() {
  const fs::path settings = out_ / "platform.ini";
  const fs::path& page = page_;
  fs::remove(out_ / "platform.state");
  state_.clear();
  const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "kavrel_platform";
  std::vector<std::string> args{"--settings", settings.string(), "--out", out_.string()};
  if (!page.empty()) args.insert(args.end(), {"--page", page.string()});
  pid_ = box_.Spawn(program, "platform", args);
  const fs::path state = out_ / "platform.state";
  if (pid_ < 0 || !box_.WaitFor([&] { return fs::exists(state) || !KavrelSandbox::IsAlive(pid_); }, 30000)) {
    return false;
  }
  std::ifstream in(state);
  for (std::string line; std::getline(in, line);) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos) state_[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return !state_.empty();
}

std::string PlatformProcess::Value(const std::string& name) const {
  const auto found = state_.find(name);
  return found == state_.end() ? std::string() : found->second;
}

std::string PlatformProcess::Journal() const {
  std::ifstream in(out_ / "platform.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void StartPlatformRoad(KavrelSandbox& box, PlatformProcess& platform, const fs::path& page) {
  box.AddWorker();
  ASSERT_EQ(box.InstallUrlHandler(), 0);
  ASSERT_TRUE(platform.Start(page));
  setenv("KAVREL_WEBSOCKET_PORT", platform.Value("websocket_port").c_str(), 1);
}

void EndPlatformRoad() { unsetenv("KAVREL_WEBSOCKET_PORT"); }
