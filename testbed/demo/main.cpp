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
#include <string>

#include "DemoOutput.h"
#include "DemoRunner.h"
#include "DemoSections.h"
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
  runner.Add("Storage-service library: play-URL rewrite", ShowPlayUrlRewrite);
  runner.Add("No secret in the clear", ShowSecretsStayed);
  const int failed = runner.Run();

  mirrel_close();
  out.Line("%s", "");
  out.Line("Outputs are in %s (transcript kavrel_demo.txt, pictures, texts, logs/).", folder.c_str());
  if (failed != 0) out.Line("%d section(s) failed.", failed);
  return failed == 0 ? 0 : 1;
}
