// The send-to-wall dialog run modally on a thread of its own while the
// thread of the window that owns it goes on with its messages. The wall
// server is a second process; the user's clicks come from xdotool on the
// X server, found by the dialog's title.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "XdoTool.h"
#include "pendrova/ToWallInstance.h"
#include "grisholt/CWndBase.h"
#include "winapi/module.h"
// Xlib comes last (its macros).
#include "XServer.h"

extern char** environ;

namespace {

// A child with its input and output on pipes.
struct Child {
  pid_t pid = -1;
  int in = -1;
  int out = -1;
  std::string seen;

  bool Start(const std::vector<std::string>& args) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    in = toChild[1];
    out = fromChild[0];
    return rc == 0;
  }
  // Reads until the output holds text; false after 20 s.
  bool WaitFor(const std::string& text, int times = 1) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Count(text) < times) {
      if (std::chrono::steady_clock::now() > end) return false;
      pollfd p{out, POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) continue;
      char chunk[512];
      const ssize_t n = read(out, chunk, sizeof chunk);
      if (n <= 0) return false;
      seen.append(chunk, static_cast<size_t>(n));
    }
    return true;
  }
  int Count(const std::string& text) const {
    int n = 0;
    for (size_t at = seen.find(text); at != std::string::npos; at = seen.find(text, at + 1)) ++n;
    return n;
  }
  void Stop() {
    if (in >= 0) close(in);
    if (out >= 0) close(out);
    if (pid > 0) waitpid(pid, nullptr, 0);
    in = out = pid = -1;
  }
  ~Child() { Stop(); }
};

// Windows of the plug-in come and go while the tree is read (the busy
// indicator of a wall switch); asking about one that went is no failure.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The dialog's place on the X screen.
bool DialogOrigin(const std::string& display, int& x, int& y) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) return false;
  XErrorHandler previous = XSetErrorHandler(IgnoreXError);
  Window found = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((found = FindMapped(dpy, "\xE4\xB8\x8A\xE5\xA2\x99")) == 0 && std::chrono::steady_clock::now() < end) {
    XSync(dpy, False);
    std::this_thread::yield();
  }
  XWindowAttributes a{};
  Window child = 0;
  const bool ok = found != 0 && XGetWindowAttributes(dpy, found, &a) &&
                  XTranslateCoordinates(dpy, found, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
  XCloseDisplay(dpy);
  XSetErrorHandler(previous);
  return ok;
}

TEST(ToWallOwnLayerX11Test, TheDialogRunsOnAThreadOfItsOwnBesideItsOwnersThread) {
  if (!XServer::Installed()) GTEST_SKIP() << "no Xvfb";
  XServer x("1920x1080x24");
  ASSERT_TRUE(x.Start());
  setenv("DISPLAY", x.Name().c_str(), 1);

  const std::string bin = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  Child server;
  ASSERT_TRUE(server.Start({bin + "/wall_server", "--fixture", "one-wall", "--live", "/api/tvwall/11/wnd/111/realplay"}));
  ASSERT_TRUE(server.WaitFor("\n"));
  const int port = std::stoi(server.seen.substr(server.seen.find("port ") + 5));

  HMODULE module = LoadLibraryA("Pendrova.dll");
  ASSERT_NE(module, 0u);
  auto get = reinterpret_cast<GetToWallInstanceFn>(GetProcAddress(module, MAKEINTRESOURCEA(2)));
  ASSERT_NE(get, nullptr);
  ToWallInstance* table = get();
  tagUITvwallListNode node{};
  std::strcpy(node.indexCode, "wall-east");
  std::strcpy(node.name, "east");
  std::strcpy(node.serverAddress, "127.0.0.1");
  node.serverPort = port;
  ASSERT_EQ(table->Initialize(&node), 0);
  table->SetText("cam-1");

  // The client's main window, on the program's thread.
  CWndBase main;
  ASSERT_NE(main.Create(0, "Kavrel", WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 1000, 740}), 0u);

  // The dialog runs modally on a thread of its own; the main window's thread
  // goes on pumping its messages, as the client's does, and the user clicks.
  TVWALL_PARAM_INFO record;
  int handle = -5, result = 1;
  const DWORD mainThread = GetCurrentThreadId();
  std::thread ui([&] {
    const RECT rect{0, 0, 800, 600};
    result = table->ShowWndUI(main.GetHWND(), &rect, &record, &handle);
    PostThreadMessageA(mainThread, WM_QUIT, 0, 0);
  });
  std::thread user([&] {
    const bool built = server.WaitFor("GET /api/tvwall/data", 2);
    int left = 0, top = 0;
    if (built && DialogOrigin(x.Name(), left, top)) {
      Xdotool(xdo::ClickAt(left + 16 + 450, top + 84 + 150));
      Xdotool(xdo::ClickAt(left + 630, top + 568));
      return;
    }
    // The modal run cannot be ended from here: fail without waiting for it,
    // and take the X server along so no pipe of the test stays open.
    ADD_FAILURE() << (built ? "the dialog never showed on the X server" : "the wall view was never built");
    server.Stop();
    x.Stop();
    std::_Exit(1);
  });
  MSG msg;
  while (GetMessageA(&msg, 0, 0, 0) > 0) DispatchMessageA(&msg);
  user.join();
  ui.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(record.wallId, 11);
  EXPECT_EQ(record.wallWindowId, 111);
  EXPECT_EQ(handle, 0);
  EXPECT_TRUE(server.WaitFor("PUT /api/tvwall/11/wnd/111/realplay"));
  table->Uninitialize();
  main.DestroyWindow();
}

}  // namespace
