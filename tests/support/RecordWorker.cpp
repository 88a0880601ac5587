// A worker the client starts in place of its play worker, for the tests of
// what the client takes from its own workers only. It registers and beats
// as a worker does and ignores the commands; a request file written beside
// it ("request", then renamed into place) makes it send one message to the
// client window:
//   copydata <dwData> <hex bytes of the record>
//   post <message> <wParam> <lParam>
// The result of the send (0 for a post) goes to "result" beside it.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ipc/IPCRecv.h"
#include "winapi/windows.h"

namespace fs = std::filesystem;

namespace {

HWND ClientWindowOf(const std::string& line) {
  const std::string mark = "MsgHWnd=";
  const size_t at = line.find(mark);
  if (at == std::string::npos) return 0;
  return static_cast<HWND>(std::stoull(line.substr(at + mark.size())));
}

std::vector<char> FromHex(const std::string& hex) {
  std::vector<char> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

LRESULT Carry(HWND client, const std::string& request) {
  std::istringstream in(request);
  std::string kind;
  in >> kind;
  if (kind == "copydata") {
    unsigned long long tag = 0;
    std::string hex;
    in >> tag >> hex;
    std::vector<char> record = FromHex(hex);
    COPYDATASTRUCT data{static_cast<ULONG_PTR>(tag), static_cast<DWORD>(record.size()), record.data()};
    return SendMessageA(client, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  }
  if (kind == "post") {
    unsigned message = 0;
    unsigned long long wParam = 0;
    long long lParam = 0;
    in >> message >> wParam >> lParam;
    PostMessageA(client, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) line += (i > 1 ? " " : "") + std::string(argv[i]);
  const HWND client = ClientWindowOf(line);
  if (client == 0) return 2;
  const fs::path folder = fs::absolute(argv[0]).parent_path();
  std::thread([client, folder] {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      std::ifstream in(folder / "request");
      if (!in) continue;
      std::stringstream text;
      text << in.rdbuf();
      in.close();
      fs::remove(folder / "request");
      const LRESULT result = Carry(client, text.str());
      std::ofstream(folder / "result.part") << result << "\n";
      fs::rename(folder / "result.part", folder / "result");
    }
  }).detach();
  IPCRecv worker;
  return worker.StartIPCRecv(client, 1, nullptr) == 1 ? 0 : 1;
}
