// A stand-in for the client in embedded mode, started by the control as
// the registered program: it appends its launch text to
// $CORVANTIX_TEST_RECORD. The first instance for a host window makes a
// main window and a play page of four cells, hands the page to the host
// (0x864 with the page kind), posts its main window (0x864, 3), sends a
// snapshot text by WM_COPYDATA 3 and runs until its main window or the
// page's former parent gets WM_CLOSE ("closed" is recorded then). Later
// instances only record their text and end; each paint of the page is
// recorded as "painted <width>x<height>", as the running client takes
// their requests.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "winapi/gdi.h"
#include "winapi/Canvas.h"
#include "winapi/winuser.h"

namespace {

void Record(const std::string& line) {
  FILE* out = std::fopen(std::getenv("CORVANTIX_TEST_RECORD"), "a");
  if (out == nullptr) return;
  std::fprintf(out, "%s\n", line.c_str());
  std::fclose(out);
}

LRESULT MainProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    Record("closed");
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT PageProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc{};
    GetClientRect(hwnd, &rc);
    HBRUSH back = CreateSolidBrush(RGB(20, 24, 32));
    FillRect(dc, &rc, back);
    DeleteObject(back);
    HBRUSH cell = CreateSolidBrush(RGB(60, 90, 140));
    for (int i = 0; i < 4; ++i) {
      const int x = (i % 2) * rc.right / 2, y = (i / 2) * rc.bottom / 2;
      RECT r{x + 3, y + 3, x + rc.right / 2 - 3, y + rc.bottom / 2 - 3};
      FillRect(dc, &r, cell);
    }
    DeleteObject(cell);
    EndPaint(hwnd, &ps);
    Record("painted " + std::to_string(rc.right) + "x" + std::to_string(rc.bottom));
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

std::string Value(const std::string& text, const std::string& key) {
  size_t at = text.find(key);
  if (at == std::string::npos) return "";
  std::string rest = text.substr(at + key.size());
  return rest.substr(0, rest.find(';'));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string launch = argv[1];
  Record(launch);
  const HWND host = static_cast<HWND>(std::strtoul(Value(launch, "ParentWnd:").c_str(), nullptr, 10));
  const std::string title = "standin main " + std::to_string(host);
  if (FindWindowA(nullptr, title.c_str()) != 0) return 0;
  WNDCLASSA main{};
  main.lpfnWndProc = MainProcedure;
  main.lpszClassName = "StandInMain";
  RegisterClassA(&main);
  WNDCLASSA page{};
  page.lpfnWndProc = PageProcedure;
  page.lpszClassName = "StandInPage";
  RegisterClassA(&page);
  HWND mainWindow = CreateWindowExA(0, "StandInMain", title.c_str(), WS_OVERLAPPED, 0, 0, 200, 200, 0, 0, 0, nullptr);
  HWND pageWindow = CreateWindowExA(0, "StandInPage", "", WS_CHILD, 0, 0, 100, 100, mainWindow, 0, 0, nullptr);
  const WPARAM kind = Value(launch, "Reqtype:") == "playback" ? 0 : 1;
  SendMessageA(host, 0x864, kind, static_cast<LPARAM>(pageWindow));
  PostMessageA(host, 0x864, 3, static_cast<LPARAM>(mainWindow));
  const std::string snapshot = R"({"bIsRecord":"0", "AssoCamera":"cam1", "PargossTag":"tag", "FilePath":"D:/pic/1.jpg"})";
  COPYDATASTRUCT copy{3, static_cast<DWORD>(snapshot.size()), const_cast<char*>(snapshot.data())};
  SendMessageA(host, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
  MSG msg;
  while (GetMessageA(&msg, 0, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}
