// The window layer: a frame window with a 2 x 2 grid of play cells and a
// caption bar, each child painting itself with GDI, composed into the
// frame's canvas and saved as a PNG file. Headless without DISPLAY; with
// one, the frame stays on the screen for a moment so it can be seen.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "DemoRunner.h"
#include "DemoSections.h"
#include "codepage/codepage.h"
#include "winapi/windows.h"

namespace {

const char kFrameClass[] = "KavrelDemoFrame";
const char kCellClass[] = "KavrelDemoCell";
constexpr int kCellId = 1;
constexpr int kCaptionId = 2;
constexpr DWORD kOnScreenMs = 2000;

// PeekMessageA does not wait, so this handles what is queued and returns as soon as the queue is
// empty.
void Pump() {
  MSG m;
  while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// A play cell shows its camera name centred on a dark picture area; the
// caption bar is a lighter strip with its text on the left.
LRESULT CellProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A nonzero answer says the background is done. WM_PAINT fills the whole client area itself, so
  // erasing first would only add flicker.
  if (msg == WM_ERASEBKGND) return 1;
  if (msg != WM_PAINT) return DefWindowProcA(hwnd, msg, wParam, lParam);
  PAINTSTRUCT ps;
  // BeginPaint also marks the window as painted; without it WM_PAINT would keep coming and Pump
  // would not run dry.
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  // The child id is the value passed as HMENU when the window was created. It is all that tells
  // the bar from a cell, as both share this procedure.
  const bool caption = GetWindowLongA(hwnd, GWL_ID) == kCaptionId;
  HBRUSH back = CreateSolidBrush(caption ? RGB(58, 84, 120) : RGB(16, 24, 36));
  FillRect(dc, &client, back);
  DeleteObject(back);
  if (!caption) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(90, 110, 140));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // The null brush makes Rectangle draw only the outline, so the dark fill stays. The old
    // objects go back into the dc before the pen is deleted, since a selected pen must not be
    // deleted.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 0, 0, client.right, client.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
  }
  char text[128] = {};
  GetWindowTextA(hwnd, text, sizeof text);
  HFONT font = CreatePointFont(caption ? 100 : 120, codepage::Utf8ToGbk("微软雅黑").c_str());
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(235, 240, 250));
  RECT area = client;
  area.left += caption ? 8 : 0;
  // DT_VCENTER takes effect only together with DT_SINGLELINE; -1 means the text ends at its zero.
  DrawText(dc, text, -1, &area, (caption ? DT_LEFT : DT_CENTER) | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, oldFont);
  DeleteObject(font);
  EndPaint(hwnd, &ps);
  return 0;
}

}  // namespace

void ShowWindowTree(DemoOutput& out) {
  HBRUSH frameBrush = CreateSolidBrush(RGB(30, 30, 30));
  WNDCLASSA frameClass{};
  frameClass.lpfnWndProc = DefWindowProcA;
  frameClass.lpszClassName = kFrameClass;
  frameClass.hbrBackground = frameBrush;
  WNDCLASSA cellClass{};
  cellClass.lpfnWndProc = CellProc;
  cellClass.lpszClassName = kCellClass;
  const bool registered = RegisterClassA(&frameClass) != 0 && RegisterClassA(&cellClass) != 0;

  const int width = 640, height = 400, bar = 28, gap = 4;
  // A popup without border or title has a client area of the full 640 x 400, which the layout
  // below counts on.
  HWND frame = registered ? CreateWindowExA(0, kFrameClass, "Kavrel", WS_POPUP | WS_VISIBLE, 40, 40, width, height,
                                            0, 0, 0, nullptr)
                          : 0;
  int children = 0;
  if (frame != 0) {
    const std::string caption = codepage::Utf8ToGbk("实时预览 - 4 画面");
    children += CreateWindowExA(0, kCellClass, caption.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, width, bar, frame,
                                HMENU(kCaptionId), 0, nullptr) != 0;
    // Three gaps of 4 in each direction: cellW = (640 - 12) / 2 = 314 and cellH = (400 - 28 - 12)
    // / 2 = 180. Columns start at 4 and 322, rows at 32 and 216, so the last cell ends at 636, 396
    // and leaves one gap.
    const int cellW = (width - 3 * gap) / 2, cellH = (height - bar - 3 * gap) / 2;
    for (int i = 0; i < 4; ++i) {
      const std::string number = std::to_string(i + 1);
      const std::string name = codepage::Utf8ToGbk("通道" + number) + "  cam-000" + number;
      children += CreateWindowExA(0, kCellClass, name.c_str(), WS_CHILD | WS_VISIBLE, gap + (i % 2) * (cellW + gap),
                                  bar + gap + (i / 2) * (cellH + gap), cellW, cellH, frame, HMENU(kCellId), 0,
                                  nullptr) != 0;
    }
    Pump();
  }
  const char* display = std::getenv("DISPLAY");
  const bool onScreen = display != nullptr && *display != '\0';
  // 2000 ms in steps of 20 gives 100 rounds; pumping in each keeps the window repainting.
  for (DWORD waited = 0; onScreen && frame != 0 && waited < kOnScreenMs; waited += 20) {
    Pump();
    Sleep(20);
  }
  const std::string path = out.PathOf("window_tree.png");
  const bool saved = frame != 0 && SaveWindowPng(frame, path.c_str());
  out.Line("   frame %dx%d with %d child windows (caption bar and 4 play cells), %s", width, height, children,
           onScreen ? ("shown on display " + std::string(display)).c_str() : "painted headless");
  // Destroying the frame takes its children with it. This has to follow the save and precede the
  // unregistering, as a class with a living window cannot be removed.
  if (frame != 0) DestroyWindow(frame);
  Pump();
  UnregisterClassA(kFrameClass, 0);
  UnregisterClassA(kCellClass, 0);
  DeleteObject(frameBrush);
  // Checked after the cleanup. `saved` comes first because file_size throws when the file does not
  // exist.
  DemoExpect(saved && std::filesystem::file_size(path) > 0, "the window tree could not be saved as PNG");
  out.NoteFile(path, "window tree");
}
