// Reading camera answers, and the camera query against the testbed's
// resource service.
#include <cstring>

#include "LaunchTestSupport.h"
#include "PlatformTestBed.h"
#include "core/CameraInfoAnswer.h"
#include "core/JEXLOMgr.h"
#include "core/LaunchPlatformData.h"
#include "core/TaskInfoMgr.h"

namespace {

// The record is spliced in as raw text, so a row may carry broken JSON: in the "missing close" row
// the answer ends in "c6"]} and the record's own brace never comes.
std::string Answer(const std::string& record) { return R"({"total":1,"dynres":[)" + record + "]}"; }

}  // namespace

// The last three rows show that a result of 0 does not mean an untouched record. Fields are
// written as they are accepted: an empty name still leaves app code "A", and an empty index code
// leaves both "A" and "n".
TEST(CameraInfoAnswer, RecordsAsTheParserReadsThem) {
  struct Case {
    const char* name;
    std::string record;
    int result;
    // The app code is upper-cased and cut at 16 characters, so the 20 letters a to t end at P.
    const char* appCode;
    const char* cameraName;
    // A plain number keeps its text, "30.5", while an exponent form is rewritten with six
    // decimals: 3.0E1 gives "30.000000" and the quoted "1.205e2" gives "120.500000" in the
    // longitude.
    const char* latitude;
    const char* longitude;
    const char* indexCode;
    // Comma-separated text; a JSON list is joined into the same form.
    const char* privCodes;
  } cases[] = {
      {"plain", R"({"appCode":"vms01","name":"Gate","latitude":"30.5","longitude":"120.1","originalIndexcode":"c1","privCodes":"quelt_010100,quelt_010200","decodeTag":"vendora"})",
       1, "VMS01", "Gate", "30.5", "120.1", "c1", "quelt_010100,quelt_010200"},
      {"unsafe name", R"({"appCode":"a","name":"a/b:c\d<e>f|g*h","originalIndexcode":"c2"})", 1, "A",
       "a_b_c_d_e_f_g_h", "", "", "c2", ""},
      {"exponents", R"({"appCode":"a","name":"n","latitude":3.0E1,"longitude":"1.205e2","originalIndexcode":"c3"})",
       1, "A", "n", "30.000000", "120.500000", "c3", ""},
      {"long app code", R"({"appCode":"abcdefghijklmnopqrst","name":"n","originalIndexcode":"c4"})", 1,
       "ABCDEFGHIJKLMNOP", "n", "", "", "c4", ""},
      // Inner groups are read first; the outer record still gives its own keys.
      {"brace groups", R"({"appCode":"a","ext":{"name":"inner"},"name":"outer","originalIndexcode":"c5"})", 1, "A",
       "outer", "", "", "c5", ""},
      {"missing close", R"({"appCode":"a","name":"n","originalIndexcode":"c6")", 1, "A", "n", "", "", "c6", ""},
      {"codes last", R"({"appCode":"a","name":"n","originalIndexcode":"c7","privCodes":"admin"})", 1, "A", "n", "",
       "", "c7", "admin"},
      {"codes as list", R"({"appCode":"a","privCodes":["quelt_010100","quelt_010500"],"name":"n","originalIndexcode":"c8"})",
       1, "A", "n", "", "", "c8", "quelt_010100,quelt_010500"},
      {"empty app code", R"({"appCode":"","name":"n","originalIndexcode":"c9"})", 0, "", "", "", "", "", ""},
      {"empty name", R"({"appCode":"a","name":"","originalIndexcode":"c10"})", 0, "A", "", "", "", "", ""},
      {"empty index code", R"({"appCode":"a","name":"n","originalIndexcode":""})", 0, "A", "n", "", "", "", ""},
  };
  for (const Case& c : cases) {
    // New structs for each row, so a value from the row before cannot meet an expectation.
    TASK_BEGIN_INFO camera;
    CAMERA_INFO_ANSWER extra;
    EXPECT_EQ(ParseCameraInfoAnswer(Answer(c.record), camera, extra), c.result) << c.name;
    EXPECT_STREQ(camera.appCode, c.appCode) << c.name;
    EXPECT_STREQ(camera.cameraName, c.cameraName) << c.name;
    EXPECT_STREQ(camera.latitude, c.latitude) << c.name;
    EXPECT_STREQ(camera.longitude, c.longitude) << c.name;
    EXPECT_STREQ(camera.indexCode, c.indexCode) << c.name;
    EXPECT_EQ(extra.privCodes, c.privCodes) << c.name;
  }
  TASK_BEGIN_INFO camera;
  CAMERA_INFO_ANSWER extra;
  EXPECT_EQ(ParseCameraInfoAnswer(R"({"total":0})", camera, extra), 0);       // no list
  EXPECT_EQ(ParseCameraInfoAnswer(R"({"dynres":[]})", camera, extra), 0);     // no record in it
}

class CameraQueryTest : public platformtest::PlatformTestBed {};

// The camera answer names device dev-9, the device service is then asked for that device, and the
// privileges of both answers end up in the task store under the camera's index code.
TEST_F(CameraQueryTest, QueryCompletesTheRecordAndItsPrivileges) {
  cameras_.SetResult(Answer(
      R"({"appCode":"vms01","name":"Gate","originalIndexcode":"cam-1","privCodes":"quelt_010100","deviceIdx":"dev-9","recordPos":"2","recLocation":"1"})"));
  devices_.SetResult(std::string(R"({"dynres":[{"privCodes":"quelt_010200"}]})"));
  {
    // The tag decides whether a query goes out at all: DOLVEX1.0 asks the service, KETMO1.X at the
    // end of the test does not. The braces release the lock before the query runs.
    CLaunchPlatformLock lock;
    lock.Data().previousVersionTag = "DOLVEX1.0";
  }
  TASK_BEGIN_INFO camera = Camera("cam-1");
  // The privilege checks below ask the store by index code, not this local record, so the camera
  // is stored before the query.
  CTaskInfoMgr::GetInstance()->AddTaskInfo(camera);
  EXPECT_EQ(CJEXLOMgr::GetInstance()->GetCameraInfo(camera), 1);
  EXPECT_STREQ(camera.appCode, "VMS01");
  EXPECT_STREQ(camera.recordPosition, "2");
  EXPECT_STREQ(camera.recordLocation, "1");
  CTaskInfoMgr* store = CTaskInfoMgr::GetInstance();
  EXPECT_EQ(store->CheckPrivilege("cam-1", "quelt_010100"), 1);
  EXPECT_EQ(store->CheckPrivilege("cam-1", "quelt_010200"), 1);  // the device's
  EXPECT_EQ(store->CheckPrivilege("cam-1", "quelt_010300"), 0);
  EXPECT_NE(cameras_.LastBody().find("CAMERA_INFO"), std::string::npos);
  EXPECT_NE(cameras_.LastBody().find("cam-1"), std::string::npos);
  // Finding dev-9 in the device request proves that the second query was built from the first
  // one's answer.
  EXPECT_NE(devices_.LastBody().find("dev-9"), std::string::npos);

  // No answer, an empty one, one without a record: not valid.
  for (std::optional<std::string> result : {std::optional<std::string>(), std::optional<std::string>("")}) {
    cameras_.SetResult(result);
    TASK_BEGIN_INFO other = Camera("cam-2");
    EXPECT_EQ(CJEXLOMgr::GetInstance()->GetCameraInfo(other), 0);
  }
  cameras_.SetFault("down");
  TASK_BEGIN_INFO failed = Camera("cam-3");
  EXPECT_EQ(CJEXLOMgr::GetInstance()->GetCameraInfo(failed), 0);
  EXPECT_NE(launchtest::LogText().find("ZembrikClient search camera by indexcode cam-3 Fail, ret=NULL"),
            std::string::npos);

  // The older generation takes the launch's record as it is.
  {
    CLaunchPlatformLock lock;
    lock.Data().previousVersionTag = "KETMO1.X";
  }
  // The record that has just failed is now accepted with result 1, and the unchanged count shows
  // that this came without a request, although the camera service is still set to fail.
  const size_t before = cameras_.RequestCount();
  EXPECT_EQ(CJEXLOMgr::GetInstance()->GetCameraInfo(failed), 1);
  EXPECT_EQ(cameras_.RequestCount(), before);
}
