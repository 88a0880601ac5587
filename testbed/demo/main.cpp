// kavrel_demo: one short run through what the system does so far, each
// part against the testbed's stand-in of the server it talks to (all on
// 127.0.0.1, on ports chosen now). It prints what came back and leaves its
// pictures, texts and log in the output folder.
//
//   kavrel_demo [--out <folder>]   (default: demo-output beside bin/)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "DemoOutput.h"
#include "DemoRunner.h"
#include "DemoSections.h"
#include "DemoTempFolder.h"
#include "mirrel/mirrel.h"

namespace {

std::filesystem::path DefaultFolder() {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path() / "demo-output";
  return program.parent_path().parent_path() / "demo-output";
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path folder = DefaultFolder();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
      folder = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--out <folder>]\n", argv[0]);
      return 2;
    }
  }
  folder = std::filesystem::absolute(folder);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  DemoOutput out(folder);
  // The demo's windows and named objects stay among themselves (its worker
  // inherits these), apart from any other program of this user.
  std::unique_ptr<DemoTempFolder> shared;
  try {
    shared = std::make_unique<DemoTempFolder>();
    for (const char* sub : {"windows", "objects"}) {
      std::filesystem::create_directories(shared->Path() / sub);
      std::filesystem::permissions(shared->Path() / sub, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace);
    }
    setenv("KAVREL_WINAPI_DIR", (shared->Path() / "windows").c_str(), 1);
    setenv("KAVREL_OBJECTS_DIR", (shared->Path() / "objects").c_str(), 1);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kavrel_demo: %s; windows use the user's own folders\n", e.what());
  }
  setenv("MIRREL_LOG_DIR", (folder / "logs").c_str(), 1);
  setenv("MIRREL_PROGRAM", "kavrel_demo", 1);
  mirrel_open("log4cxx.properties");

  out.Line("Kavrel demo: every server below is a stand-in from testbed/ on 127.0.0.1.");
  DemoRunner runner(out);
  runner.Add("Launch request of the gateway generation (client core)", ShowGatewayLaunch);
  runner.Add("Launch requests of older generations (client core)", ShowOlderLaunches);
  runner.Add("Single sign-on over HTTPS (pellwick)", ShowSingleSignOn);
  runner.Add("Web services: users, applications, resources, operation log", ShowPlatformServices);
  runner.Add("Storage REST client Rostavel", ShowStorage);
  runner.Add("Wall layout model", ShowWallLayout);
  runner.Add("Window layer: a window tree painted and saved as PNG", ShowWindowTree);
  runner.Add("Worker program Vellicor, started and driven by the client's worker manager", ShowWorker);
  runner.Add("Live video: the worker plays the testbed's camera into a window", ShowLiveVideo);
  runner.Add("Storage-service library: play-URL rewrite", ShowPlayUrlRewrite);
  runner.Add("No secret in the clear", ShowSecretsStayed);
  const int failed = runner.Run();

  mirrel_close();
  out.Line("%s", "");
  out.Line("Outputs are in %s (transcript kavrel_demo.txt, pictures, texts, logs/).", folder.c_str());
  if (failed != 0) out.Line("%d section(s) failed.", failed);
  return failed == 0 ? 0 : 1;
}
