// A picture on the storage server, the way an operator of the platform
// generation that uploads directly gets it there: a live link of that
// generation, a click on the cell bar's snapshot button, then in the
// picture list a click on the row, on "upload", the case number typed and
// "OK". The storage server keeps the same bytes, the platform's tool
// service files it in the case and the row shows it uploaded.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "RoadFixture.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t npos = std::string::npos;
// The yellow bar of a cell's test pattern is larger than this.
constexpr int kBarPixels = 3000;
const std::string kTitle = "平台播放器";

// Places in the main window (its skin form): the first cell's bar, and the
// picture list pane hosted at (784, 92) with its first row below the
// camera's group header.
struct Place {
  int x, y;
};
constexpr Place kCellSnapButton{17, 72};
constexpr Place kFirstRowName{927, 214};
constexpr Place kUploadButton{823, 660};
constexpr Place kCaseNumberEdit{934, 645};
constexpr Place kUploadOk{912, 668};
// The toast's title bar and X on the 1024 x 768 screen, once it has risen.
constexpr Place kToastTitle{900, 655};
constexpr Place kToastClose{1003, 661};
// The first row's "uploaded" mark.
constexpr int kMarkLeft = 980, kMarkTop = 194, kMarkRight = 1022, kMarkBottom = 214;

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The mark's green text, drawn smooth.
bool Green(uint32_t rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return g > 100 && g > r + 50 && g > b + 30;
}

class e2ePlatformUploadRoadTest : public RoadFixture {
 protected:
  bool Click(const Place& place) { return ClickIn(kTitle, place.x, place.y); }
  // Pixels of the first row's "uploaded" mark on the screen.
  int MarkPixels(const ScreenCells& screen) const {
    int left = 0, top = 0, count = 0;
    if (!Origin(kTitle, left, top)) return 0;
    for (int y = top + kMarkTop; y < top + kMarkBottom; ++y) {
      for (int x = left + kMarkLeft; x < left + kMarkRight; ++x) count += Green(screen.Pixel(x, y)) ? 1 : 0;
    }
    return count;
  }
};

}  // namespace

TEST_F(e2ePlatformUploadRoadTest, ASnapshotTakenOnTheCellBarIsUploadedFromThePictureListToTheStorageServer) {
  const fs::path pictures = box_.Root() / "pictures";
  fs::create_directories(pictures);
  std::ofstream(box_.ProgramFolder() / "KavrelConfig.xml")
      << "<KavrelConfig><SnapConfig><PicPath>" << pictures.string() << "/</PicPath><RecPath>"
      << (box_.Root() / "clips").string() << "/</RecPath></SnapConfig></KavrelConfig>";
  const pid_t client = Open("live_direct", "client");
  ASSERT_TRUE(WaitScreen([](const ScreenCells& s) {
    const auto cells = s.YellowPerCell();
    return cells[0] + cells[1] + cells[2] + cells[3] >= kBarPixels;
  })) << box_.WorkerLog();

  ASSERT_TRUE(Click(kCellSnapButton));
  ASSERT_TRUE(box_.WaitFor([&] { return FilesIn(pictures, ".jpg").size() == 1; }, kLimitMs)) << box_.WorkerLog();
  const fs::path picture = FilesIn(pictures, ".jpg").front();
  // The row's thumbnail is drawn once the list holds the picture.
  ASSERT_TRUE(WaitScreen([&](const ScreenCells& s) {
    int left = 0, top = 0;
    return Origin(kTitle, left, top) && s.Pixel(left + 824, top + 222) != 0xFFFFFF;
  }));
  // The snapshot's toast rises at the screen's lower right, over the
  // bottom bar, until its X is clicked.
  ASSERT_TRUE(WaitScreen([](const ScreenCells& s) {
    const uint32_t c = s.Pixel(kToastTitle.x, kToastTitle.y);
    return (c & 0xFF) > (c >> 16 & 0xFF) + 40;
  })) << "no toast";
  ASSERT_TRUE(Xdotool(xdo::ClickAt(kToastClose.x, kToastClose.y)));
  ASSERT_TRUE(Click(kFirstRowName));
  ASSERT_TRUE(Click(kUploadButton));
  ASSERT_TRUE(Click(kCaseNumberEdit));
  ASSERT_TRUE(Xdotool(xdo::Type("2024077", 30)));
  ASSERT_TRUE(Click(kUploadOk));

  // The storage server keeps the picture's bytes, the tool service files
  // it in the case typed, and the row says so.
  const fs::path stored = platform_.Folder() / "storage";
  EXPECT_TRUE(box_.WaitFor(
      [&] { return platform_.Journal().find("case resource saved case=2024077") != npos; }, kLimitMs))
      << platform_.Journal();
  const std::vector<fs::path> files = FilesIn(stored, "");
  ASSERT_EQ(files.size(), 1u) << platform_.Journal();
  EXPECT_EQ(Bytes(files.front()), Bytes(picture)) << "the same bytes arrived";
  EXPECT_NE(platform_.Journal().find("storage upload file=" + picture.filename().string()), npos)
      << platform_.Journal();
  EXPECT_TRUE(WaitScreen([&](const ScreenCells& s) { return MarkPixels(s) >= 10; }));
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_platform_uploaded.png")));

  PostMessageA(box_.MainWindow(), WM_CLOSE, 0, 0);
  EXPECT_EQ(box_.WaitExit(client, kLimitMs), 0);
  EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
}
