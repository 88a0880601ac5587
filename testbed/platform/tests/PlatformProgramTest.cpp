// The local platform program as a person starts it: its settings file, a
// port that is taken, the page and state file it writes, and its end.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PlatformSettings.h"
#include "gemmroth/gemmroth.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t npos = std::string::npos;

// Every port setting, in the order the platform takes them.
const std::vector<std::string> kPortKeys{"front_port",     "media_port", "storage_port",  "websocket_port",
                                         "decoder_port",   "vms_port",   "gateway_port",  "sso_port",
                                         "sso_login_port", "openapi_port", "search_port", "case_tool_port",
                                         "wall_app_port",  "wall_port",  "recordings_port", "cascade_port"};

// Settings that give every stand-in a free port.
std::string FreePorts() {
  std::string text;
  for (const std::string& key : kPortKeys) text += key + " = 0\n";
  return text;
}

// The split is at the first "=", so a link's address may hold more of them. A file that cannot be
// read gives an empty map, which the tests take as the sign that the program never got as far as
// its state.
std::map<std::string, std::string> ReadState(const fs::path& path) {
  std::map<std::string, std::string> values;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const size_t equals = line.find('=');
    if (equals != npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

// A file that is missing gives an empty string, so a test that looks for text in it fails at that
// check.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Gives each test a folder of its own and one child process at a time. A positive `pid_` means a
// child that has not been reaped: Start sets it, Exit clears it, and TearDown ends whatever is
// left.
class PlatformProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's name over the X's, so the pattern has to be a writable array.
    char pattern[] = "/tmp/kavrel-platform-test-XXXXXX";
    root_ = mkdtemp(pattern);
  }
  void TearDown() override {
    // The check matters: kill with -1 would signal every process the user may signal. Waiting for
    // the child before the folder is removed makes sure it no longer writes there.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    fs::remove_all(root_);
  }

  fs::path Settings(const std::string& text) {
    const fs::path path = root_ / "platform.ini";
    // The temporary stream is closed at the end of the statement, so the text is on file before
    // the program starts. A second call in the same test overwrites the first settings.
    std::ofstream(path) << text;
    return path;
  }

  // Starts the program with its output going to files of the test's folder.
  void Start(const std::vector<std::string>& args) {
    // The program is looked for beside the test's own executable, so the folder the test is run
    // from does not matter.
    const std::string program = (fs::read_symlink("/proc/self/exe").parent_path() / "kavrel_platform").string();
    std::vector<std::string> store{program};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // `argv` points into the strings of `store`, which must not change from here until the spawn.
    // The list has to end with a null pointer.
    for (std::string& a : store) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Truncating at each start means that a test which starts the program several times reads only
    // the last run's output.
    posix_spawn_file_actions_addopen(&actions, 1, (root_ / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (root_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
  }

  // The exit code once the program has ended, -1 after limitMs.
  int Exit(int limitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      // WNOHANG makes waitpid return 0 at once while the child still runs, so the loop can keep
      // its time limit.
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // Once reaped, the process number may go to another process; clearing it keeps TearDown
        // from killing that one.
        pid_ = -1;
        // An end by signal is told apart from an exit code by adding 128: SIGTERM, number 15,
        // would give 143, so it cannot pass for a clean 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The child still runs and `pid_` is kept, so TearDown can end it.
    return -1;
  }

  fs::path root_;
  pid_t pid_ = -1;
};

// A listening socket on a free port of 127.0.0.1, held for the test.
struct TakenPort {
  TakenPort() {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 in the zeroed address, so the system picks a free one at bind; getsockname
    // below reads back which.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // On Linux a listening socket keeps others from binding the port even when they set
    // SO_REUSEADDR; a socket that is only bound would not always do so.
    listen(fd, 1);
    socklen_t size = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    port = ntohs(a.sin_port);
  }
  ~TakenPort() { close(fd); }
  int fd = -1;
  int port = 0;
};

}  // namespace

// Each case writes its text over the same file and loads it into fresh settings, so defaults and
// errors of one case cannot show in the next. The refused cases cover a port out of range,
// trailing letters, an unknown name and a known name without a value.
TEST(PlatformSettingsTest, ReadsPortsAndTextsAndRefusesWhatItDoesNotKnow) {
  const fs::path path = fs::temp_directory_path() / ("platform-settings-" + std::to_string(getpid()) + ".ini");
  const struct {
    const char* text;
    bool ok;
    const char* errorHolds;
  } cases[] = {
      {"# comment\n\nfront_port = 19080  # trailing\nmedia_port=0\ngateway_user = viewer\nsso_password = pw 2\n", true,
       ""},
      {"front_port = 70000\n", false, ":1: \"70000\" is not a port"},
      {"media_port = 12a\n", false, "is not a port"},
      {"\nfrontport = 1\n", false, ":2: unknown setting \"frontport\""},
      {"front_port\n", false, "unknown setting"},
  };
  for (const auto& c : cases) {
    std::ofstream(path) << c.text;
    testbed::PlatformSettings settings;
    std::string error;
    EXPECT_EQ(testbed::PlatformSettings::Load(path.string(), settings, error), c.ok) << c.text;
    // Blank lines count in the line number: "frontport" stands on the second line, after an empty
    // one, and is reported at ":2:".
    EXPECT_NE(error.find(c.errorHolds), npos) << error;
    if (c.ok) {
      EXPECT_EQ(settings.frontPort, 19080);
      EXPECT_EQ(settings.mediaPort, 0);
      EXPECT_EQ(settings.storagePort, 18090);  // the default stays
      EXPECT_EQ(settings.gatewayUser, "viewer");
      // Only the ends of a value are trimmed, so the blank inside the password stays.
      EXPECT_EQ(settings.ssoPassword, "pw 2");
      EXPECT_EQ(settings.ssoUser, "operator");
    }
  }
  // With the file removed, the same path now serves as one that cannot be opened.
  fs::remove(path);
  testbed::PlatformSettings settings;
  std::string error;
  EXPECT_FALSE(testbed::PlatformSettings::Load(path.string(), settings, error));
  EXPECT_NE(error.find("cannot read"), npos);
}

// Goes through the port settings one by one: the one under test gets the port held by `taken`, the
// others free ones, so the error can only be about that setting.
TEST_F(PlatformProgramTest, APortInUseIsNamedWithItsSetting) {
  const TakenPort taken;
  for (const std::string& key : kPortKeys) {
    std::string text = FreePorts();
    // FreePorts has already set this key to 0; the line added after it wins, because Load lets a
    // later line overwrite an earlier one.
    text += key + " = " + std::to_string(taken.port) + "\n";
    Start({"--settings", Settings(text).string(), "--out", (root_ / "out").string()});
    EXPECT_EQ(Exit(30000), 1) << key;
    const std::string error = ReadAll(root_ / "stderr");
    EXPECT_NE(error.find("127.0.0.1:" + std::to_string(taken.port) + " (is the port in use?)"), npos) << error;
    EXPECT_NE(error.find("change \"" + key + "\" in the settings file"), npos) << error;
    // The state is written only after everything listens. The runs share the output folder, so a
    // state left by any earlier key would be noticed here too.
    EXPECT_FALSE(fs::exists(root_ / "out" / "platform.state")) << key;
  }
}

TEST_F(PlatformProgramTest, ItWritesItsPageAndStateAndEndsOnSigterm) {
  const fs::path page = root_ / "links.html";
  Start({"--settings", Settings(FreePorts()).string(),
         "--out", (root_ / "out").string(), "--page", page.string()});
  const fs::path state = root_ / "out" / "platform.state";
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The program writes the page and flushes its printed links before the state, and renames the
  // state into place when complete. Once it exists, all three can be read. If the time runs out,
  // the checks below fail on empty text.
  while (!fs::exists(state) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const std::string values = ReadAll(state);
  for (const char* key : {"front_port=", "media_port=", "recordings_port=", "storage_port=", "websocket_port=", "vms_port=",
                          "gateway_port=", "cascade_port=", "wall_port=", "decoder_port=", "link.live4=qorkavrel://",
                          "link.playback2=", "link.playback_map_link=", "link.compact=", "link.ptz_up=", "link.snapshot="}) {
    EXPECT_NE(values.find(key), npos) << key << "\n" << values;
  }
  // The state has to hold the port really taken, not the 0 from the settings.
  EXPECT_EQ(values.find("front_port=0\n"), npos);
  const std::string html = ReadAll(page);
  EXPECT_NE(html.find("<a href=\"qorkavrel://VersionTag:KETMO2.0;jexloip:127.0.0.1;jexloport:"), npos) << html;
  EXPECT_NE(html.find("camlist:cam-1,cam-2,cam-3,cam-4;\">Live view of four cameras</a>"), npos) << html;
  EXPECT_NE(ReadAll(root_ / "stdout").find("Launch links"), npos);
  // The program blocks SIGTERM and collects it in its main loop, which wakes every 100 ms at the
  // latest, so it returns from main with 0 and is not ended by the signal.
  kill(pid_, SIGTERM);
  EXPECT_EQ(Exit(20000), 0);
}

// The links that carry a secret carry it encrypted with the launch key the
// platform writes for the client (its owner's alone), and the gateway's
// link names the HTTPS gateway, whose authority lies beside the state.
TEST_F(PlatformProgramTest, TheLinksSecretsAreEncryptedForTheKeyFileItWritesBesideTheAuthority) {
  // The password is an unusual text on purpose: the end of the test searches the program's output
  // for it.
  Start({"--settings", Settings(FreePorts() +
                                "sso_user = watcher\nsso_password = clear-pw-7\n").string(),
         "--out", (root_ / "out").string()});
  const fs::path state = root_ / "out" / "platform.state";
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fs::exists(state) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Not const, because operator[] is used below; a missing key then gives an empty string and
  // fails a check, where at() would throw.
  std::map<std::string, std::string> values = ReadState(state);
  ASSERT_FALSE(values.empty()) << ReadAll(root_ / "stderr");
  const fs::path key = values["launch_key_file"], ca = values["ca_file"];
  EXPECT_EQ(key, fs::absolute(root_ / "out" / "LaunchKey.xml"));
  // The mask keeps the nine read, write and execute bits, which must come to 0600: read and write
  // for the owner, nothing for group or others.
  EXPECT_EQ(fs::status(key).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  const std::string keyText = ReadAll(key);
  // rfind with position 0 can only match at the very start, so this tests a prefix without
  // searching the whole text.
  EXPECT_EQ(keyText.rfind("<LaunchKey><Modulus>", 0), 0u) << keyText;
  EXPECT_NE(keyText.find("</Modulus><PrivateExponent>"), npos);
  EXPECT_EQ(ReadAll(ca).rfind("-----BEGIN CERTIFICATE-----", 0), 0u) << ca;
  const std::string stdoutText = ReadAll(root_ / "stdout");
  EXPECT_NE(stdoutText.find("KAVREL_LAUNCH_KEY_FILE=" + key.string()), npos) << stdoutText;
  EXPECT_NE(stdoutText.find("KAVREL_CA_FILE=" + ca.string()), npos) << stdoutText;

  // One RSA block of 2048 bits: 512 lower-case hex digits.
  const auto block = [](const std::string& link, const std::string& name) {
    // The leading ";" makes sure that a whole field name is matched, not the tail of a longer one.
    const size_t from = link.find(";" + name + ":");
    if (from == npos) return std::string();
    // The 2 stands for the ";" and the ":" around the name: ";loginpwd:" has 10 characters, 8 of
    // them the name. When no ";" follows the value, the length computed below is so large that
    // substr runs to the end of the link.
    const size_t begin = from + name.size() + 2;
    return link.substr(begin, link.find(';', begin) - begin);
  };
  const std::string form = values["link.sso_form"], gateway = values["link.gateway_live"];
  EXPECT_EQ(form.rfind("qorkavrel://VersionTag:DOLVEX1.0;jexloip:127.0.0.1;jexloport:" + values["front_port"] + ";", 0),
            0u)
      << form;
  EXPECT_NE(form.find(";loginname:watcher;"), npos) << form;
  EXPECT_EQ(gateway.rfind("qorkavrel://VersionTag:pelmora;svrip:127.0.0.1;svrport:" + values["openapi_port"] + ";", 0),
            0u)
      << gateway;
  for (const std::string& secret : {block(form, "loginpwd"), block(gateway, "appsecret")}) {
    EXPECT_EQ(secret.size(), 512u) << secret;
    EXPECT_EQ(secret.find_first_not_of("0123456789abcdef"), npos) << secret;
  }
  // The links carry two different secrets, the login's password and the gateway's application
  // secret, so equal blocks would mean that one was put in both.
  EXPECT_NE(block(form, "loginpwd"), block(gateway, "appsecret"));
  // The password stands in clear in the settings file alone; the state, the page and the printed
  // links must not show it.
  for (const fs::path& file : {state, root_ / "out" / "index.html", root_ / "stdout"}) {
    EXPECT_EQ(ReadAll(file).find("clear-pw-7"), npos) << file;
  }
  kill(pid_, SIGTERM);
  EXPECT_EQ(Exit(20000), 0);
}

// The ports a run took, named in the settings of the next runs, are taken
// again by every stand-in: a client that outlives a restart of the platform
// still finds each of them where the platform's answers said.
TEST_F(PlatformProgramTest, ThePortsOfARunAreTakenAgainAfterARestart) {
  const fs::path state = root_ / "out" / "platform.state";
  std::map<std::string, std::string> first;
  std::string named;
  // Run 0 takes free ports and collects them in `named`; runs 1 and 2 start from that text and
  // must report the same ports.
  for (int run = 0; run < 3; ++run) {
    // Between two runs the ports are free for a moment and another process
    // may take one for a while: the platform then ends naming it, and is
    // started again until the ports are free.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      // The state of the run before would otherwise be taken at once for that of the new one.
      fs::remove(state);
      Start({"--settings", Settings(run == 0 ? FreePorts() : named).string(), "--out", (root_ / "out").string()});
      bool ended = false;
      while (!fs::exists(state) && std::chrono::steady_clock::now() < end) {
        int status = 0;
        // Watches for an early end while waiting for the state, so that a run which failed to
        // start is noticed at once and not only when the time is up.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
          pid_ = -1;
          ended = true;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      // Another try is made only when a run with named ports has ended by itself, says it "cannot
      // listen", and time is left. A state, a program still running at the deadline, run 0 or
      // another error leaves the loop, and the check for an empty state below decides.
      if (fs::exists(state) || !ended || run == 0 || std::chrono::steady_clock::now() >= end ||
          ReadAll(root_ / "stderr").find("cannot listen") == std::string::npos) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    const std::map<std::string, std::string> values = ReadState(state);
    ASSERT_FALSE(values.empty()) << "run " << run << ": " << ReadAll(root_ / "stderr");
    for (const std::string& key : kPortKeys) {
      const auto found = values.find(key);
      // This has to be an ASSERT: the lines below use `found`, which must not be the end of the
      // map.
      ASSERT_NE(found, values.end()) << key;
      EXPECT_NE(found->second, "0") << key;
      if (run == 0) {
        // Builds the next runs' settings file in the form Load reads: a state line
        // "front_port=40001" becomes "front_port = 40001".
        named += key + " = " + found->second + "\n";
      } else {
        EXPECT_EQ(found->second, first.at(key)) << key << " in run " << run;
      }
    }
    // Kept only after all keys of run 0 are through; the comparison above reads it from run 1 on.
    if (run == 0) first = values;
    // A client is connected at the stop, as when a person restarts a
    // platform in use: the gateway closes its end first.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(std::stoi(values.at("gateway_port"))));
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    kill(pid_, SIGTERM);
    EXPECT_EQ(Exit(20000), 0) << "run " << run;
    // Closed only after the program has ended, so the gateway's side closes first. In TCP that
    // side may keep the connection in TIME_WAIT on its port, and the next run has to take
    // "gateway_port" all the same.
    close(fd);
  }
}

// The video-management service keeps the names the client saves, per
// camera and kind, and lists them back: a preset and a cruise path saved
// for one camera come in that camera's lists of their kinds only.
TEST_F(PlatformProgramTest, ThePtzNamesSavedAtTheServiceComeInItsLists) {
  // This test does not stop the program itself; TearDown kills it.
  Start({"--settings", Settings(FreePorts()).string(), "--out", (root_ / "out").string()});
  const fs::path state = root_ / "out" / "platform.state";
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fs::exists(state) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A missing "vms_port" gives an empty string, which atoi turns into 0, and the check below stops
  // the test before the port is used.
  const int port = std::atoi(ReadState(state)["vms_port"].c_str());
  ASSERT_GT(port, 0) << "no vms_port in the state\n" << ReadAll(state) << ReadAll(root_ / "stderr");
  struct Saved {
    int kind, number;
    const char* name;
  };
  for (const Saved& saved : {Saved{0, 3, "Gate"}, Saved{1, 2, "Round"}}) {
    // The braces zero the whole record, so fields that are not set here go out as zero.
    CMS_PRESETINFO record{};
    record.num = saved.number;
    std::strcpy(record.name, saved.name);
    record.flag = 1;
    record.type = saved.kind;
    ASSERT_EQ(VmsCuClient_AddPreset("cam-1", "127.0.0.1", port, false, record), 0) << saved.name;
  }
  struct Listed {
    const char* camera;
    int kind;
    const char* rows;
  };
  // Both names are saved for cam-1, so each of its lists must hold one row and leave out the other
  // kind. cam-2 has nothing saved and must get an empty list with a result of 0, not an error. The
  // saved number comes back twice, as presetId and as indexNo.
  for (const Listed& c : {Listed{"cam-1", 0, "<rows><row type=\"0\" presetId=\"3\" name=\"Gate\" indexNo=\"3\"/></rows>"},
                          Listed{"cam-1", 1, "<rows><row type=\"1\" presetId=\"2\" name=\"Round\" indexNo=\"2\"/></rows>"},
                          Listed{"cam-2", 0, "<rows></rows>"}}) {
    std::string answer;
    EXPECT_EQ(VmsCuClient_GetPresetInfo(c.camera, "127.0.0.1", port, false, c.kind, answer), 0);
    EXPECT_EQ(answer, c.rows) << c.camera << " kind " << c.kind;
  }
}
