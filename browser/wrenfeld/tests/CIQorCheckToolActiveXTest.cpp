// The tool-check control driven as a page would, against a temp registry,
// real program files and a writer in a second process.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "winapi/registry.h"
#include "winapi/winbase.h"
#include "wobrel/Wobrel.h"
#include "wrenfeld/CIQorCheckToolActiveX.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Made as a global, so registry, object folder and record file point into a fresh folder before
// any test runs. Processes started with this environment inherit the same places.
struct TestFolder {
  TestFolder() {
    char pattern[] = "/tmp/kavrel-wrenfeld-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    path = pattern;
    chmod(pattern, 0700);
    setenv("KAVREL_REGISTRY", (path / "registry").c_str(), 1);
    setenv("KAVREL_OBJECTS_DIR", pattern, 1);
    setenv("WRENFELD_TEST_RECORD", (path / "record.txt").c_str(), 1);
  }
  ~TestFolder() {
    std::error_code ec;
    // Only the process that made the folder removes it; a forked copy that runs exit destructors
    // must leave it alone.
    if (!path.empty() && getpid() == maker) fs::remove_all(path, ec);
  }
  fs::path path;
  pid_t maker = getpid();
};
TestFolder g_folder;

std::u16string U(const std::string& text) { return codepage::ToUtf16(text, codepage::CP_UTF8); }

void Register(const std::string& scheme, const std::string& command) {
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, (scheme + "\\shell\\open\\command").c_str(), 0, nullptr, 0,
                            KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The null name sets the key's default value, which is the one FindProtocolHandler reads. The
  // size includes the closing zero, as REG_SZ data should.
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                 static_cast<DWORD>(command.size() + 1));
  RegCloseKey(key);
}

// Replaces the whole list, so a test must name every scheme it wants allowed.
void AllowSchemes(const std::string& list) {
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, wrenfeld::kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, wrenfeld::kAllowedSchemesValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(list.c_str()),
                 static_cast<DWORD>(list.size() + 1));
  RegCloseKey(key);
}

// The file holds one letter and is not runnable. That is enough for the status cases, which look
// programs up but start none.
fs::path MakeFile(const std::string& name) {
  fs::path file = g_folder.path / name;
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "x";
  return file;
}

// A missing record reads as "", which the start test uses to tell that the program has not written
// yet.
std::string Recorded() {
  std::ifstream in(g_folder.path / "record.txt");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(CIQorCheckToolActiveX, ProgramLookupCases) {
  const std::string tool = MakeFile("bin/Tool.exe").string();
  const std::string upper = MakeFile("bin/UPPER.EXE").string();
  const std::string spaced = MakeFile("my tools/Spaced.exe").string();
  // A folder with a program's name must not pass for a program.
  fs::create_directories(g_folder.path / "folder.exe");
  // An empty command registers nothing: the second "quoted" row reuses the first row's key with a
  // longer header, and "unregistered" has no key at all. "SPACED" finds the key "spaced", as
  // registry key names ignore case. The "long" command is two quotes, a space, the path and 127
  // less the path's length in letters: 130 characters, over the limit of 127, although its program
  // exists.
  struct Case { const char* scheme; std::string command; const char* header; long status; } cases[] = {
      {"quoted", "\"" + tool + "\" \"%1\"", "quoted", 1},
      {"quoted", "", "quoted:anything;at:all", 1},
      {"spaced", "\"" + spaced + "\" %1", "SPACED", 1},
      {"bare", tool + " %1", "bare", 1},
      {"upper", upper + " %1", "upper:x", 1},
      {"long", "\"" + tool + "\" " + std::string(127 - tool.size(), 'a'), "long", 0},
      {"missing", "\"" + (g_folder.path / "gone.exe").string() + "\" %1", "missing", 0},
      {"folder", "\"" + (g_folder.path / "folder.exe").string() + "\"", "folder", 0},
      {"unregistered", "", "unregistered", 0},
  };
  for (const Case& c : cases) {
    if (!c.command.empty()) Register(c.scheme, c.command);
  }
  for (const Case& c : cases) {
    CIQorCheckToolActiveX control;
    // -5 is none of the control's answers, so a call that left status unset would show.
    long status = -5;
    wrenfeld::HRESULT hr = control.CheckToolStatus(U(c.header), &status);
    EXPECT_EQ(status, c.status) << c.header;
    EXPECT_EQ(hr, c.status == 1 ? S_OK : S_FALSE) << c.header;
  }
}

TEST(CIQorCheckToolActiveX, StartsOnlyAllowedSchemesWithThePageTextAsOneArgument) {
  const fs::path recorder = fs::read_symlink("/proc/self/exe").parent_path() / "wrenfeld_argv_recorder";
  Register("qortool", "\"" + recorder.string() + "\" \"%1\"");
  Register("qorother", "\"" + recorder.string() + "\" \"%1\"");
  // The list's spelling differs in case from the registered "qortool", which must still match.
  // "qorother" is left out on purpose, though its program exists.
  AllowSchemes("QorTool;unregistered");
  CIQorCheckToolActiveX control;
  long result = 0;
  // A shell would split this text at its spaces and act on the $(), & and | in it. It must arrive
  // unchanged, quotes included, as a single argument.
  const std::string args = "a b; \"c\" $(touch x) & |more";
  EXPECT_EQ(control.StartupToolByCmd(U("qortool:whatever"), U(args), &result), S_OK);
  EXPECT_EQ(result, 1);
  // The call returns once the program is started, not when it has finished, so the record is
  // polled for up to 20 seconds.
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Recorded().empty() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  EXPECT_EQ(Recorded(), "1\n" + args + "\n");
  // Removed so that a record found at the end could only come from one of the refused calls.
  fs::remove(g_folder.path / "record.txt");

  // Both answer 0 for different reasons: "qorother" has a program but is not allowed, while
  // "unregistered" is allowed but has no program.
  struct Case { const char* header; long result; } refused[] = {
      {"qorother", 0}, {"unregistered", 0}};
  for (const Case& c : refused) {
    EXPECT_EQ(control.StartupToolByCmd(U(c.header), U("x"), &result), S_FALSE) << c.header;
    EXPECT_EQ(result, c.result) << c.header;
  }
  EXPECT_FALSE(fs::exists(g_folder.path / "record.txt"));
}

// NotifyFromApp runs on the control's listener thread while the test waits on its own, so the list
// is filled and counted under one lock.
class Sink : public IIQorCheckToolActiveXEvents {
 public:
  void NotifyFromApp(const std::u16string& text) override {
    std::lock_guard guard(lock);
    texts.push_back(text);
    changed.notify_all();
  }
  bool WaitFor(size_t count) {
    std::unique_lock guard(lock);
    // The count is the total since the sink was made, not the number of new notices. The predicate
    // is tested before sleeping, so a notice that came before the call is not missed.
    return changed.wait_for(guard, std::chrono::seconds(20), [&] { return texts.size() >= count; });
  }
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::u16string> texts;
};

// Gives the writer's exit code: 0 when the text was written and announced, 1 when not, and -1 when
// the writer could not be run or did not exit normally. It returns only after the writer has
// ended.
int RunWriter(const std::string& text) {
  std::string program = (fs::read_symlink("/proc/self/exe").parent_path() / "wobrel_writer").string();
  // posix_spawn takes pointers to non-const characters but does not change the strings, hence the
  // cast.
  std::vector<char*> argv{program.data(), const_cast<char*>(text.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// StartupAppAccpetor returns before its thread has necessarily made the event, and a writer that
// came earlier would find no listener. So this polls until the event can be opened.
bool WaitForListener() {
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < limit) {
    if (HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, wobrel::kEventName)) {
      // A handle left open here would keep the event alive after the control is gone, and the last
      // write of the test would then find it.
      CloseHandle(event);
      return true;
    }
    std::this_thread::yield();
  }
  return false;
}

TEST(CIQorCheckToolActiveX, NoticesOfAWriterProcessReachTheSinkAndTheListenerStopsPromptly) {
  // Declared before the control, so that when a failed assertion leaves the test early the control
  // goes first and joins its thread while the sink still exists.
  Sink sink;
  auto control = std::make_unique<CIQorCheckToolActiveX>();
  unsigned cookie = control->Advise(&sink);
  EXPECT_NE(cookie, 0u);
  long result = 0;
  EXPECT_EQ(control->StartupAppAccpetor(&result), S_OK);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(control->StartupAppAccpetor(&result), S_OK);  // one thread, answered 1 again
  EXPECT_EQ(result, 1);
  ASSERT_TRUE(WaitForListener());
  // "Type:DOLVEX1_0_impact" with a Chinese camera code, as GBK on the wire.
  const std::string notice = "Type:DOLVEX1_0_impact;IndexCode:" + codepage::Utf8ToGbk("大门") +
                             ";OsdTime:2026-12-26 20:00:00;";
  ASSERT_EQ(RunWriter(notice), 0);
  ASSERT_TRUE(sink.WaitFor(1));
  // The sink must see the same text the UTF-8 literal gives, so the listener has to decode the two
  // GBK bytes of each Chinese character into one UTF-16 unit.
  EXPECT_EQ(sink.texts[0], U("Type:DOLVEX1_0_impact;IndexCode:大门;OsdTime:2026-12-26 20:00:00;"));
  const std::string longest(65535, 'n');
  ASSERT_EQ(RunWriter(longest), 0);
  ASSERT_TRUE(sink.WaitFor(2));
  // Each ASCII byte becomes one UTF-16 unit, so the longest text the channel carries keeps its
  // length of 65535.
  EXPECT_EQ(sink.texts[1].size(), 65535u);

  auto start = std::chrono::steady_clock::now();
  // Destroying the control joins the listener, which notices the stop after at most one 100 ms
  // wait; 5 seconds leaves ample room on a slow machine.
  control.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // The listener's event went with it: a writer now finds no listener.
  EXPECT_EQ(RunWriter("Type:Late;"), 1);
}

}  // namespace
