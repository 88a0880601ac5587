// The road a person takes from a browser: the local platform writes its
// page of launch links, a real browser of the machine shows it on an X
// server of the test's own, a click on the live link starts the client
// through its desktop entry, and a click on the playback link is handed to
// the client that runs. The browser runs with a profile and a home of the
// test's own: nothing is registered for the machine's user.
#include <signal.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "RoadFixture.h"
#include "TestSandbox.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t npos = std::string::npos;
constexpr const char* kBrowser = "/usr/bin/firefox-esr";
// The browser's first start on a loaded machine takes long.
constexpr int kBrowserLimitMs = 90000;
// The yellow bar of a cell's test pattern is larger than this.
constexpr int kBarPixels = 3000;
// Where the browser's window is put: beside the client's window, which
// takes the top left of the screen, so that the page's links stay in view.
constexpr int kBrowserLeft = 1040, kBrowserTop = 0, kBrowserWidth = 860, kBrowserHeight = 700;
constexpr const char* kClientTitle = "平台播放器";

// The profile: no first-run pages, no default-browser question, no
// telemetry or data-reporting notice, nothing fetched from the network at
// start; links of the client's scheme go to the handler the desktop
// registered, without asking. The platform's links read as an authority
// whose port is not a number ("//VersionTag:KETMO2.0;..."), which the
// browser's standard URL parser refuses: the scheme is read as a plain
// string instead, as browsers did before.
constexpr const char* kUserJs = R"(user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.shell.skipDefaultBrowserCheckOnFirstRun", true);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("startup.homepage_welcome_url", "");
user_pref("startup.homepage_welcome_url.additional", "");
user_pref("startup.homepage_override_url", "");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("trailhead.firstrun.didSeeAboutWelcome", true);
user_pref("browser.sessionstore.resume_from_crash", false);
user_pref("toolkit.startup.max_resumed_crashes", -1);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("datareporting.policy.dataSubmissionPolicyBypassNotification", true);
user_pref("datareporting.policy.firstRunURL", "");
user_pref("datareporting.healthreport.uploadEnabled", false);
user_pref("datareporting.usage.uploadEnabled", false);
user_pref("toolkit.telemetry.enabled", false);
user_pref("toolkit.telemetry.unified", false);
user_pref("toolkit.telemetry.server", "");
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("app.normandy.enabled", false);
user_pref("app.shield.optoutstudies.enabled", false);
user_pref("app.update.enabled", false);
user_pref("extensions.update.enabled", false);
user_pref("extensions.getAddons.cache.enabled", false);
user_pref("browser.discovery.enabled", false);
user_pref("browser.safebrowsing.malware.enabled", false);
user_pref("browser.safebrowsing.phishing.enabled", false);
user_pref("browser.safebrowsing.downloads.enabled", false);
user_pref("browser.region.update.enabled", false);
user_pref("browser.search.update", false);
user_pref("network.captive-portal-service.enabled", false);
user_pref("network.connectivity-service.enabled", false);
user_pref("media.gmp-manager.updateEnabled", false);
user_pref("browser.translations.enable", false);
user_pref("fission.autostart", false);
user_pref("dom.ipc.processCount", 1);
user_pref("security.external_protocol_requires_permission", false);
user_pref("network.protocol-handler.external.qorkavrel", true);
user_pref("network.protocol-handler.expose.qorkavrel", false);
user_pref("network.protocol-handler.warn-external.qorkavrel", false);
user_pref("network.url.simple_uri_unknown_schemes_enabled", true);
user_pref("network.url.simple_uri_unknown_schemes", "qorkavrel");
)";
// Action 4: the system's default handler of the scheme.
constexpr const char* kHandlersJson =
    R"({"defaultHandlersVersion":{},"mimeTypes":{},"schemes":{"qorkavrel":{"action":4,"ask":false}}})";

// The unvisited links' blue as the page shows it.
bool LinkBlue(uint32_t rgb) { return (rgb >> 16 & 0xFF) < 60 && (rgb >> 8 & 0xFF) < 60 && (rgb & 0xFF) > 200; }

struct TextLine {
  int left = 0, top = 0, bottom = 0;
};

// The lines of link text inside a part of the screen, top to bottom: rows
// holding blue pixels, split where at least two rows hold none.
std::vector<TextLine> LinkLines(const ScreenImage& screen, int left, int top, int right, int bottom) {
  std::vector<TextLine> lines;
  int empty = 2;
  for (int y = top; y < std::min(bottom, screen.height); ++y) {
    int first = -1;
    for (int x = left; x < std::min(right, screen.width) && first < 0; ++x) {
      if (LinkBlue(screen.At(x, y))) first = x;
    }
    if (first < 0) {
      ++empty;
      continue;
    }
    if (empty >= 2) lines.push_back({first, y, y});
    lines.back().left = std::min(lines.back().left, first);
    lines.back().bottom = y;
    empty = 0;
  }
  return lines;
}

int Sum(const std::array<int, 4>& counts) { return counts[0] + counts[1] + counts[2] + counts[3]; }

class e2eBrowserRoadTest : public RoadFixture {
 protected:
  e2eBrowserRoadTest() : RoadFixture("1920x1080x24") { page_ = box_.Root() / "platform-page.html"; }

  void SetUp() override {
    // The handler's desktop entry and everything the browser keeps stay in
    // the sandbox (its XDG folders are the sandbox's already).
    const char* home = std::getenv("HOME");
    if (home != nullptr) home_ = home;
    setenv("HOME", MakePrivateFolder(box_.Root() / "home").c_str(), 1);
    setenv("MOZ_CRASHREPORTER_DISABLE", "1", 1);
    RoadFixture::SetUp();
  }

  void TearDown() override {
    // Clients the browser started are not the sandbox's children.
    for (pid_t pid : Clients()) kill(pid, SIGKILL);
    if (browser_ > 0 && KavrelSandbox::IsAlive(browser_)) {
      kill(browser_, SIGTERM);
      if (box_.WaitExit(browser_, 30000) < 0) kill(browser_, SIGKILL);
    }
    unsetenv("MOZ_CRASHREPORTER_DISABLE");
    if (home_) {
      setenv("HOME", home_->c_str(), 1);
    } else {
      unsetenv("HOME");
    }
    RoadFixture::TearDown();
  }

  // Starts the browser on the platform's page with a fresh profile.
  void StartBrowser() {
    ASSERT_TRUE(fs::exists(kBrowser)) << kBrowser << " is missing: scripts/setup.sh installs it";
    const fs::path profile = MakePrivateFolder(box_.Root() / "browser-profile");
    std::ofstream(profile / "user.js") << kUserJs;
    std::ofstream(profile / "handlers.json") << kHandlersJson;
    browser_ = box_.Spawn(kBrowser, "browser",
                          {"--no-remote", "--new-instance", "--profile", profile.string(), "file://" + page_.string()});
    ASSERT_GT(browser_, 0);
  }

  // The browser's window once it is mapped, as xdotool names it; empty
  // when it has not shown within the limit.
  std::string BrowserWindow() {
    std::string id;
    box_.WaitFor(
        [&] {
          std::istringstream found(RunTool("xdotool search --onlyvisible --class firefox 2>/dev/null"));
          std::getline(found, id);
          return !id.empty() || !KavrelSandbox::IsAlive(browser_);
        },
        kBrowserLimitMs);
    return id;
  }

  // The clients that run: processes of the sandbox's program.
  std::vector<pid_t> Clients() const {
    const std::string program = (box_.ProgramFolder() / "Kavrel").string();
    std::vector<pid_t> clients;
    for (pid_t pid : LeftBehind()) {
      const std::string line = KavrelSandbox::CommandLine(pid);
      if (line.substr(0, line.find('\0')) == program) clients.push_back(pid);
    }
    return clients;
  }

  // A click where a line of link text starts, as a person clicks a link.
  bool ClickLink(const TextLine& line) {
    return Xdotool(xdo::ClickAt(line.left + 8, (line.top + line.bottom) / 2));
  }

  pid_t browser_ = -1;
  std::optional<std::string> home_;
};

}  // namespace

TEST_F(e2eBrowserRoadTest, ALiveLinkClickedInTheBrowserStartsTheClientAndAPlaybackLinkIsHandedToIt) {
  StartBrowser();
  const std::string window = BrowserWindow();
  ASSERT_FALSE(window.empty()) << "no browser window within " << kBrowserLimitMs << " ms; browser running: "
                               << KavrelSandbox::IsAlive(browser_);
  ASSERT_TRUE(Xdotool({"windowsize", window, std::to_string(kBrowserWidth), std::to_string(kBrowserHeight),
                       "windowmove", window, std::to_string(kBrowserLeft), std::to_string(kBrowserTop)}));
  // The page's links in the order it lists them: the live view of four
  // cameras first, then the playback of two.
  std::vector<TextLine> links;
  const bool shown = box_.WaitFor(
      [&] {
        links = LinkLines(ReadScreen(x_.Name()), kBrowserLeft, kBrowserTop, kBrowserLeft + kBrowserWidth,
                          kBrowserTop + kBrowserHeight);
        return links.size() >= 2;
      },
      kBrowserLimitMs);
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_browser_page.png")));
  ASSERT_TRUE(shown) << "link lines on the page: " << links.size();
  const TextLine live = links[0], playback = links[1];

  ASSERT_TRUE(ClickLink(live));
  int left = 0, top = 0;
  ASSERT_TRUE(box_.WaitFor([&] { return Origin(kClientTitle, left, top); }, kBrowserLimitMs))
      << "no client window; clients running: " << Clients().size() << "\n"
      << box_.LogOf("browser");
  // Its cells show the live test pattern, and the picture moves on.
  ScreenCells first;
  const bool shows = WaitScreen([](const ScreenCells& s) { return Sum(s.YellowPerCell()) >= kBarPixels; }, &first,
                                kBrowserLimitMs);
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_browser_live.png")));
  ASSERT_TRUE(shows) << "yellow on the screen: " << Sum(first.YellowPerCell()) << "\n" << box_.WorkerLog();
  int changed = 0;
  EXPECT_TRUE(WaitScreen(
      [&](const ScreenCells& s) {
        changed = first.ChangedInPicture(s);
        return changed >= 20;
      },
      nullptr, kLimitMs))
      << "pixels changed in the picture: " << changed;
  std::vector<pid_t> clients;
  ASSERT_TRUE(box_.WaitFor(
      [&] {
        clients = Clients();
        return clients.size() == 1;
      },
      kLimitMs))
      << "clients running: " << clients.size();
  const pid_t client = clients[0];
  // The playback link is still in view beside the client.
  const auto after = LinkLines(ReadScreen(x_.Name()), kBrowserLeft, kBrowserTop, kBrowserLeft + kBrowserWidth,
                               kBrowserTop + kBrowserHeight);
  ASSERT_TRUE(std::any_of(after.begin(), after.end(), [&](const TextLine& l) { return l.top == playback.top; }));

  // "...;camlist:cam-1_<begin>_<end>,cam-2_<begin>_<end>;"
  const std::string link = platform_.Value("link.playback2");
  const size_t from = link.find("cam-1_") + 6;
  const time_t begin = static_cast<time_t>(std::stoll(link.substr(from, link.find('_', from) - from)));
  ASSERT_TRUE(ClickLink(playback));
  // Both cameras' recordings are played at the recordings server.
  EXPECT_TRUE(box_.WaitFor([&] { return CountOf(platform_.Journal(), "recording PLAY") >= 2; }, kBrowserLimitMs))
      << platform_.Journal();
  // Two cells draw the recorded pattern, their clocks at the asked time and
  // running on.
  std::vector<std::optional<int64_t>> clocks, later;
  const auto twoClocks = [](const std::vector<std::optional<int64_t>>& clocks) {
    return clocks.size() == 2 && clocks[0] && clocks[1];
  };
  EXPECT_TRUE(WaitScreen(
      [&](const ScreenCells& s) {
        clocks = s.ClockPerCell();
        return Sum(s.YellowPerCell()) >= 2 * kBarPixels && twoClocks(clocks);
      },
      nullptr, kBrowserLimitMs))
      << "clocks read: " << clocks.size();
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_browser_playback.png")));
  for (const auto& clock : clocks) {
    if (!clock) continue;
    EXPECT_GE(*clock, begin * 1000ll);
    EXPECT_LT(*clock, begin * 1000ll + 5000) << "shown " << *clock - begin * 1000ll << " ms after the begin";
  }
  EXPECT_TRUE(WaitScreen(
      [&](const ScreenCells& s) {
        later = s.ClockPerCell();
        return twoClocks(clocks) && twoClocks(later) && *later[0] >= *clocks[0] + 1000 && *later[1] >= *clocks[1] + 1000;
      },
      nullptr, kLimitMs));

  // The client that played it was the one running: the one the second
  // click started handed the request over and ended.
  EXPECT_TRUE(box_.WaitFor(
      [&] {
        clients = Clients();
        return clients == std::vector<pid_t>{client};
      },
      kLimitMs))
      << "clients running: " << clients.size();
  EXPECT_EQ(CountOf(box_.LogOf("browser"), "OnCreate Begin"), 1) << box_.LogOf("browser");

  // Closed as a person closes it: its header's close button.
  ASSERT_TRUE(ClickIn(kClientTitle, 997, 28));
  EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs))
      << "still running: " << LeftBehind().size();
}
