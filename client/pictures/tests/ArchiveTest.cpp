// The work archive: location typing, the folders the library gives, filing
// pictures and clips with the label descriptor, the library's lookup.
#include <cstring>

#include "PicturesFixture.h"
#include "pictures/ArchiveExportLib.h"
#include "pictures/ArchiveTarget.h"
#include "pictures/PictureText.h"
#include "pictures/WorkArchive.h"

namespace {

// Starts from NewArchiveLocation, so fields not set here keep its initial values. A path too long
// for the field is cut and still terminated.
ARCHIVE_LOCATION Location(int type, int id, const char* path) {
  ARCHIVE_LOCATION location = NewArchiveLocation();
  location.type = type;
  location.id = id;
  std::snprintf(location.path, sizeof location.path, "%s", path);
  return location;
}

}  // namespace

// Type 0 marks a location whose type has to be worked out. A given id wins over the path: id 7
// with "ignored" becomes type 2 with an empty path. Without an id, "123" becomes id 123, while
// "-5" and "0" stay type 1 paths. The fennow prefix counts in either letter case and without
// "://". No id and no path stores nothing, and locations that already have a type are left as they
// are.
TEST(ArchiveTargetTest, SetLocationTypesUntypedLocations) {
  const struct {
    int type, id;
    const char* path;
    bool stored;
    int typed, typedId;
    const char* typedPath;
  } cases[] = {
      {0, 7, "ignored", true, 2, 7, ""},
      {0, -1, "", false, 0, 0, ""},
      {0, -1, "123", true, 2, 123, "123"},
      {0, -1, "2024cases", true, 1, -1, "2024cases"},  // digits alone make an id
      {0, -1, "-5", true, 1, -1, "-5"},
      {0, -1, "0", true, 1, -1, "0"},
      {0, -1, "FENNOW://10.0.0.1:80/case", true, 10, -1, "FENNOW://10.0.0.1:80/case"},
      {0, -1, "fennowshare", true, 10, -1, "fennowshare"},
      {0, -1, "/data/archive", true, 1, -1, "/data/archive"},
      {1, 3, "kept", true, 1, 3, "kept"},
      {10, -1, "typed", true, 10, -1, "typed"},
  };
  for (const auto& c : cases) {
    CArchiveTarget target;
    ARCHIVE_LOCATION location = Location(c.type, c.id, c.path);
    // A value unlikely to come from initialisation, so the last check of the loop shows that the
    // field was really carried over.
    location.reserved = 77;
    target.SetLocation(location);
    // ASSERT leaves the test on a mismatch, which keeps front() below from being called on an
    // empty list.
    ASSERT_EQ(target.Locations().size(), c.stored ? 1u : 0u) << c.path;
    if (!c.stored) continue;
    const ARCHIVE_LOCATION& stored = target.Locations().front();
    EXPECT_EQ(stored.type, c.typed) << c.path;
    EXPECT_EQ(stored.id, c.typedId) << c.path;
    EXPECT_STREQ(stored.path, c.typedPath) << c.path;
    EXPECT_EQ(stored.reserved, 77) << "the library's field travels unchanged";
  }
}

TEST(ArchiveTargetTest, CopiesCutThePathAt4094) {
  ARCHIVE_LOCATION location = Location(1, -1, "");
  // Fills the field up to its last byte, so the length found below comes from the copy's own limit
  // and not from a short input.
  std::memset(location.path, 'a', sizeof location.path - 1);
  CArchiveTarget target;
  target.SetLocation(location);
  EXPECT_EQ(std::strlen(target.Locations().front().path), 4094u);
  // A target that was never given a location refuses a file with 1019 and answers a path query
  // with an empty string. The query also accepts a null result pointer, which is how
  // AddFileToWorkArchive calls it.
  CArchiveTarget empty;
  EXPECT_EQ(empty.AddFile("/tmp/x"), 1019);
  EXPECT_EQ(empty.QueryPath(5, nullptr), "");
}

using ArchiveTest = PicturesFixture;

TEST_F(ArchiveTest, QueryPathAsksTheLibraryByType) {
  const std::string root = (dir_ / "elmscar").string();
  const struct {
    ARCHIVE_LOCATION location;
    std::string folder;
  } cases[] = {
      {Location(0, -1, "42"), root + "/archives/42"},
      {Location(0, -1, "FENNOW://10.1.2.3:81/cases/a"), root + "/storage/10.1.2.3_81/cases/a"},
      {Location(0, -1, (dir_ / "new/deeper/folder").c_str()), (dir_ / "new/deeper/folder").string()},
  };
  for (const auto& c : cases) {
    CArchiveTarget target;
    target.SetLocation(c.location);
    // Starts at a value other than success, so the 0 expected below must have been written by the
    // call.
    int result = -9;
    EXPECT_EQ(target.QueryPath(5, &result), c.folder);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(std::filesystem::is_directory(c.folder)) << c.folder;
  }
  // A storage path that would leave the library's mirror is refused.
  CArchiveTarget escape;
  escape.SetLocation(Location(10, -1, "fennow://h/../../etc"));
  // Starts at 0 for the opposite reason: only a value written by the refused query can make the
  // last check pass.
  int result = 0;
  EXPECT_EQ(escape.QueryPath(5, &result), "");
  EXPECT_NE(result, 0);
}

TEST_F(ArchiveTest, PictureIsCopiedWithItsLabelAndRegistered) {
  // Written before the archive call because AddFileToWorkArchive loads the default target afresh
  // on each call; this file points it at archive/today.
  MakeFile("elmscar/default.loc", "type=0\nid=-1\npath=" + (dir_ / "archive/today").string() + "\n");
  std::string shot = MakeFile("shots/cam 1.jpg", "JPEGDATA");
  std::string copy = AddFileToWorkArchive((dir_ / "shots").string() + "/", "cam 1.jpg", 0, 1700000000, "cam-1");
  std::filesystem::path target = dir_ / "archive/today/cam 1.jpg";
  ASSERT_EQ(std::filesystem::path(LocalPath(copy)), target);
  EXPECT_EQ(ReadFile(target), "JPEGDATA");
  std::string label = ReadFile(target.string() + ".xml");
  // The expected text comes from the same builder, so this line checks the camera values and the
  // time: 1700000000 is 22:13:20 UTC on 14 November, shown here as local time eight hours ahead.
  // The encoding is checked separately by the search below.
  EXPECT_EQ(label, LabelDescriptorText("120.15", "30.28", Utf8ToAnsi("东门 入口"), "2023-11-15 06:13:20"));
  EXPECT_NE(label.find("<resourceHappenPlace>东门 入口</resourceHappenPlace>"), std::string::npos) << "UTF-8";
  EXPECT_NE(ReadFile(dir_ / "elmscar/index.txt").find(target.string()), std::string::npos);

  // The same name again: the archive copy is not overwritten.
  MakeFile("shots/cam 1.jpg", "OTHER");
  EXPECT_EQ(AddFileToWorkArchive((dir_ / "shots").string() + "/", "cam 1.jpg", 0, 1700000000, "cam-1"), "");
  EXPECT_EQ(ReadFile(target), "JPEGDATA");
}

// No default.loc is written here, and the copy is expected in elmscar/work. Kind 1 is registered
// in the index like a picture but gets no label file.
TEST_F(ArchiveTest, ClipIsCopiedWithoutLabel) {
  MakeFile("shots/clip.mp4", "MP4");
  // The folder ends in two backslashes where the picture test uses one slash; both have to join to
  // the same kind of path.
  std::string copy = AddFileToWorkArchive((dir_ / "shots").string() + "\\\\", "clip.mp4", 1, 1700000000, "cam-1");
  std::filesystem::path target = dir_ / "elmscar/work/clip.mp4";
  EXPECT_EQ(std::filesystem::path(LocalPath(copy)), target);
  EXPECT_EQ(ReadFile(target), "MP4");
  EXPECT_FALSE(std::filesystem::exists(target.string() + ".xml"));
  EXPECT_NE(ReadFile(dir_ / "elmscar/index.txt").find(target.string()), std::string::npos);
}

TEST_F(ArchiveTest, LabelDescriptorChildrenInOrder) {
  std::string text = LabelDescriptorText("1.5", "2.5", "place", "2024-01-02 03:04:05");
  // rfind with position 0 can only match at the start, so this tests that the text begins with the
  // declaration and the root element.
  ASSERT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<lableToolParam>", 0), 0u);
  const char* children[] = {"<targetName/>", "<targetType/>", "<resourceType/>", "<isCoverAge/>", "<resourceName/>",
                            "<labelShapes/>", "<resourceHappenPlace>place</resourceHappenPlace>",
                            "<resourceHappenTime>2024-01-02 03:04:05</resourceHappenTime>", "<feature/>",
                            "<resourceLongtitude>1.5</resourceLongtitude>", "<resourceLatitude>2.5</resourceLatitude>",
                            "<sex/>", "<bodyContour/>", "<hairStyle/>", "<hairColor/>", "<skinColor/>",
                            "<clothesStyle/>", "<clothesColor/>", "<collar/>", "<clothesLenth/>",
                            "<trounsersStyle/>", "<trounsersColor/>", "<trounsersLength/>", "<shoeStyle/>",
                            "<shoeColor/>", "<bag/>", "<peopleIrradiatePos/>", "<transportation/>",
                            "<behaviourFrature/>", "<des/>", "</lableToolParam>"};
  // Each search starts where the previous child was found, so a child that stands too early in the
  // text is not found and the test fails.
  size_t at = 0;
  for (const char* child : children) {
    size_t found = text.find(child, at);
    ASSERT_NE(found, std::string::npos) << child;
    at = found;
  }
  EXPECT_EQ(WriteLabelDescriptor("", "", "", "", ""), 0);
}

// The three lookups build on each other, so their order matters. With no library and no install
// key the path beside the program is returned anyway; with the key set, the installed library is
// found; once a library also lies beside the program, that one wins over the key. The Windows name
// Elmscar.dll is asked for and returned, while the file on disk is libElmscar.so.
TEST_F(ArchiveTest, LibraryFoundBesideTheProgramOrThroughTheInstallKey) {
  std::filesystem::create_directories(dir_ / "beside");
  std::filesystem::create_directories(dir_ / "installed");
  MakeFile("installed/libElmscar.so", "");
  const std::string beside = (dir_ / "beside").string();
  EXPECT_EQ(CArchiveExportLib::GetLibraryPath(beside, "Elmscar.dll"), beside + "\\Elmscar.dll") << "no install key";
  RegisterValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvane\\Tandrel", "InstallPath", (dir_ / "installed").string());
  EXPECT_EQ(CArchiveExportLib::GetLibraryPath(beside, "Elmscar.dll"), (dir_ / "installed").string() + "\\Elmscar.dll");
  MakeFile("beside/libElmscar.so", "");
  EXPECT_EQ(CArchiveExportLib::GetLibraryPath(beside, "Elmscar.dll"), beside + "\\Elmscar.dll");
}
