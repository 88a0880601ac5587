// Starting programs without a shell, finding them by image name, ending
// them; the command-line rule.
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>

#include "KernelTestSupport.h"

namespace {

using ProcessTest = KernelTest;

bool Contains(const std::vector<DWORD>& ids, DWORD id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

TEST_F(ProcessTest, ListsByImageNameReadsBaseNameAndTerminates) {
  PROCESS_INFORMATION child = StartHelper({"sleep"});
  ASSERT_NE(child.dwProcessId, 0u);
  // The match ignores case, but the extension is part of the image name: the bare
  // "ProcessTestChild" finds nothing.
  EXPECT_TRUE(Contains(ListProcessesByImageName("ProcessTestChild.exe"), child.dwProcessId));
  EXPECT_TRUE(Contains(ListProcessesByImageName("processtestchild.EXE"), child.dwProcessId));
  EXPECT_FALSE(Contains(ListProcessesByImageName("ProcessTestChild"), child.dwProcessId));

  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE, FALSE,
                               child.dwProcessId);
  ASSERT_NE(process, 0u);
  HMODULE module = 0;
  DWORD needed = 0;
  ASSERT_TRUE(EnumProcessModules(process, &module, sizeof module, &needed));
  char name[MAX_PATH] = {};
  EXPECT_EQ(GetModuleBaseNameA(process, module, name, sizeof name), strlen("ProcessTestChild.exe"));
  EXPECT_STREQ(name, "ProcessTestChild.exe");
  // Eight bytes hold seven characters and the NUL, so "ProcessTestChild.exe" comes back cut to
  // "Process", still terminated.
  char cut[8] = {};
  GetModuleBaseNameA(process, module, cut, sizeof cut);
  EXPECT_STREQ(cut, "Process");

  // A timeout of 0 only polls, which shows the child still runs before it is ended. The longer
  // wait after TerminateProcess is needed because the end takes effect asynchronously; listing
  // straight away could still find the child.
  EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(TerminateProcess(process, 0));
  EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
  EXPECT_FALSE(Contains(ListProcessesByImageName("ProcessTestChild.exe"), child.dwProcessId));
  CloseHandle(process);

  char own[MAX_PATH] = {};
  // Module 0 asks for the program itself. Only the last four characters are compared, so the test
  // does not depend on what its own binary is called.
  EXPECT_GT(GetModuleBaseNameA(GetCurrentProcess(), 0, own, sizeof own), 0u);
  EXPECT_EQ(std::string(own).substr(std::string(own).size() - 4), ".exe");
}

TEST_F(ProcessTest, OpenProcessRefusesWhatItMayNotTouch) {
  // Id 0 is a bad parameter, not a denied process. To kill() a pid of 0 would mean the caller's
  // whole process group.
  EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, 0), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // Root may signal init, so the refusal can only be expected for other users.
  if (geteuid() != 0) {
    EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, 1), 0u);  // init belongs to root
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  }
  PROCESS_INFORMATION child = StartHelper({"sleep"});
  // The child belongs to the same user, so the refusal below comes from the rights asked for when
  // the handle was opened, not from who owns the process.
  HANDLE queryOnly = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, child.dwProcessId);
  ASSERT_NE(queryOnly, 0u);
  EXPECT_FALSE(TerminateProcess(queryOnly, 0));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(queryOnly);
}

// Backslashes are literal unless a quote follows them. Before a quote each pair gives one
// backslash; an odd one left over makes the quote literal, otherwise the quote opens or closes a
// quoted part. So a\\"b c" gives a\b c, and a\\\"b gives a\"b. Quotes may start in mid-argument, a
// doubled quote inside quotes gives one quote, and "" alone is an empty argument.
TEST(ProcessCommandLine, SplitsByTheRuntimeRule) {
  struct Case {
    const char* line;
    std::vector<std::string> args;
  } cases[] = {
      {"", {}},
      {"prog", {"prog"}},
      {"\"C:\\Program Files\\a.exe\" x", {"C:\\Program Files\\a.exe", "x"}},
      {"p a\tb  c", {"p", "a", "b", "c"}},
      {"p \"a b\" c", {"p", "a b", "c"}},
      {"p a\"b c\"d", {"p", "ab cd"}},
      {"p \\\"x\\\"", {"p", "\"x\""}},
      {"p a\\\\\"b c\"", {"p", "a\\b c"}},
      {"p a\\\\\\\"b", {"p", "a\\\"b"}},
      {"p a\\b\\ c\\", {"p", "a\\b\\", "c\\"}},
      {"p \"a\"\"b\"", {"p", "a\"b"}},
      {"p \"\"", {"p", ""}},
      {"p k:v;a:b;", {"p", "k:v;a:b;"}},
      {"\"unterminated prog", {"unterminated prog"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

TEST_F(ProcessTest, CreateProcessGivesTheSplitArgumentsAndShellExecuteOneArgument) {
  std::string dump = folder_ + "/argv";
  // The child inherits this variable, as CreateProcessA gets no environment block of its own; it
  // must be set before the start.
  setenv("PROCESS_TEST_ARGV_OUT", dump.c_str(), 1);
  // Started through its ".exe" name, as the callers spell programs.
  std::string program = HelperPath() + ".exe";
  std::string line = "\"" + program + "\" \"-i:a b\" -f:6 \"say \\\"hi\\\"\" x;y";
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  std::vector<std::string> got = ReadDump(dump);
  // Five arguments and one further entry at the end. The ShellExecuteA half below checks that last
  // entry: the quoted program followed by the parameters.
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[0], program);
  EXPECT_EQ(got[1], "-i:a b");
  EXPECT_EQ(got[2], "-f:6");
  EXPECT_EQ(got[3], "say \"hi\"");
  EXPECT_EQ(got[4], "x;y");

  std::string parameters = "-T -sf \"C:\\a b\\c.jpg\" ;x";
  ASSERT_GT(ShellExecuteA(0, "open", program.c_str(), parameters.c_str(), nullptr, 1), 32u);
  // ShellExecuteA hands back no process handle to wait on, so the dump is polled for up to 4 s
  // (200 times 20 ms). The earlier run left 6 entries, so a count of 3 can only be the new one.
  for (int i = 0; i < 200 && ReadDump(dump).size() != 3; ++i) usleep(20000);
  got = ReadDump(dump);
  unsetenv("PROCESS_TEST_ARGV_OUT");
  ASSERT_EQ(got.size(), 3u);
  // The spaces and quotes survive untouched: the whole parameter string is a single argument.
  EXPECT_EQ(got[1], parameters);
  EXPECT_EQ(got[2], "\"" + HelperPath() + "\" " + parameters);
}

// A stand-in opener in `folder` that records "<tag><argc>|<first argument>".
void WriteRecordingOpener(const std::string& folder, const std::string& record, const char* tag) {
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  std::string opener = folder + "/xdg-open";
  FILE* script = fopen(opener.c_str(), "w");
  // The doubled percent signs leave %s for the script's own printf, while the tag and the record's
  // path are filled in here. No newline is written, so the record can be compared exactly.
  fprintf(script, "#!/bin/sh\nprintf '%s%%s|%%s' \"$#\" \"$1\" > '%s'\n", tag, record.c_str());
  fclose(script);
  chmod(opener.c_str(), 0700);
}

// Polls for up to 5 s and returns an empty string on timeout. A file the script has created but
// not yet written to reads as empty too, so the loop goes on.
std::string AwaitRecord(const std::string& record) {
  std::string got;
  for (int i = 0; i < 250 && got.empty(); ++i) {
    usleep(20000);
    if (FILE* in = fopen(record.c_str(), "r")) {
      char line[512] = {};
      if (fgets(line, sizeof line, in) != nullptr) got = line;
      fclose(in);
    }
  }
  return got;
}

TEST_F(ProcessTest, FoldersAndDocumentsGoToTheDesktopOpener) {
  // A stand-in opener on PATH that records what it was given.
  std::string bin = folder_ + "/bin";
  std::string record = folder_ + "/opened";
  WriteRecordingOpener(bin, record, "");
  std::string document = folder_ + "/a b;c.txt";
  fclose(fopen(document.c_str(), "w"));
  // Copied into a string, because the setenv below may invalidate the pointer getenv returned.
  std::string path = getenv("PATH");
  setenv("PATH", (bin + ":" + path).c_str(), 1);
  for (const std::string& target : {folder_, document}) {
    // Without this the second round could read the first round's record.
    unlink(record.c_str());
    EXPECT_GT(ShellExecuteA(0, "open", target.c_str(), "ignored", nullptr, 1), 32u);
    // The count of 1 shows that "ignored" was not passed on and that "a b;c.txt" arrived whole,
    // neither split at the space nor cut at the semicolon.
    EXPECT_EQ(AwaitRecord(record), "1|" + target);
  }
  setenv("PATH", path.c_str(), 1);
}

TEST_F(ProcessTest, AnOpenerInTheWorkingFolderIsNeverRun) {
  std::string bin = folder_ + "/bin";
  std::string planted = folder_ + "/downloads";
  std::string record = folder_ + "/opened";
  // Both openers write to the same record, so the "planted " prefix alone tells which one ran.
  WriteRecordingOpener(bin, record, "");
  WriteRecordingOpener(planted, record, "planted ");
  std::string path = getenv("PATH");
  // A relative PATH entry names the working folder too.
  setenv("PATH", (".:" + bin + ":" + path).c_str(), 1);
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  // This makes the "." in PATH lead to the planted opener, ahead of the one in bin. The working
  // folder belongs to the whole process, so it is put back afterwards.
  ASSERT_EQ(chdir(planted.c_str()), 0);
  EXPECT_GT(ShellExecuteA(0, "open", folder_.c_str(), nullptr, nullptr, 1), 32u);
  EXPECT_EQ(AwaitRecord(record), "1|" + folder_);
  ASSERT_EQ(chdir(previous), 0);
  setenv("PATH", path.c_str(), 1);
}

TEST_F(ProcessTest, StartFailuresAreReported) {
  std::string missing = folder_ + "/NoSuchProgram.exe";
  // ShellExecuteA reports failure in its return value, where anything above 32 is success;
  // CreateProcessA returns FALSE and leaves the reason in GetLastError.
  EXPECT_EQ(ShellExecuteA(0, "open", missing.c_str(), nullptr, nullptr, 1), SE_ERR_FNF);
  // The program exists here; it is the verb "print" that has no handler.
  EXPECT_EQ(ShellExecuteA(0, "print", HelperPath().c_str(), nullptr, nullptr, 1), SE_ERR_NOASSOC);
  PROCESS_INFORMATION info{};
  std::string line = "\"" + missing + "\"";
  EXPECT_FALSE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // A file that exists but cannot be run is not a program.
  std::string data = folder_ + "/data.exe";
  // fopen creates the file without execute permission, and it stays empty.
  FILE* file = fopen(data.c_str(), "w");
  fclose(file);
  EXPECT_FALSE(CreateProcessA(data.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
}

}  // namespace
