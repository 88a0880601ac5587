// The handle exports of the shipped library, bound by ordinal as the worker
// plug-in binds them.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "halvoring.h"
#include "storesvc/IOperBase.h"
#include "winapi/exports.h"

namespace fs = std::filesystem;

namespace {

using CreateFn = int32_t (*)(void**);
using HandleFn = int32_t (*)(void*);
using TimeOutFn = int32_t (*)(void*, int32_t, int32_t, int32_t, int32_t);
using HttpsFn = int32_t (*)(void*, int32_t);
using TextFn = const char* (*)(void*);
using VoidFn = void (*)();
using InitFn = int32_t (*)();

struct Family {
  const char* name;
  uint32_t create, destroy, timeOut, https;  // 0: the family has none
  int destroyNull, timeOutNull, httpsNull;
  int connect, send, recv;  // defaults
};

const Family kFamilies[] = {
    {"record search", 3, 4, 5, 0, -3, -3, 0, 6, 6, 30},
    {"manual record", 16, 17, 18, 0, -3, -3, 0, 3, 3, 6},
    {"record lock", 22, 23, 24, 0, -2, -3, 0, 3, 3, 6},
    {"backup", 39, 40, 41, 56, -3, -3, -3, 6, 6, 30},
    {"NVR operation", 51, 52, 53, 54, -3, -3, -3, 6, 6, 30},
    {"storage service", 128, 129, 131, 125, 2, -3, 2, 6, 6, 30},
    {"eNVR pass-back", 90, 91, 92, 93, -1, -1, -1, 6, 6, 30},
    {"Oskelm pass-back", 101, 102, 103, 104, -1, -1, -1, 6, 6, 30},
};

class HandleExports : public ::testing::Test {
 protected:
  // The library opens "log4cxx.properties", found first in the working
  // folder: the test gives it one that writes a plain file of its own.
  void SetUp() override {
    const fs::path lib = fs::read_symlink("/proc/self/exe").parent_path() / "libhalvoring.so";
    logDir_ = fs::temp_directory_path() / ("halvoring_exports_" + std::to_string(getpid()));
    fs::remove_all(logDir_);
    fs::create_directories(logDir_);
    std::ofstream(logDir_ / "log4cxx.properties")
        << "log4j.rootLogger=TRACE, file\n"
           "log4j.appender.file=org.apache.log4j.FileAppender\n"
           "log4j.appender.file.File=" << (logDir_ / "exports.log").string() << "\n"
           "log4j.appender.file.layout=org.apache.log4j.PatternLayout\n"
           "log4j.appender.file.layout.ConversionPattern=%p %c - %m%n\n";
    fs::current_path(logDir_);
    module_ = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr) << dlerror();
    ASSERT_EQ(fn<InitFn>(130)(), 0);
  }
  void TearDown() override {
    if (module_ == nullptr) return;
    fn<VoidFn>(50)();
    EXPECT_EQ(fn<InitFn>(132)(), 0);
    dlclose(module_);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(logDir_);
  }

  template <class F>
  F fn(uint32_t ordinal) {
    void* p = KavrelFindOrdinal(module_, ordinal);
    EXPECT_NE(p, nullptr) << "ordinal " << ordinal;
    return reinterpret_cast<F>(p);
  }

  void* create(const Family& f) {
    void* h = nullptr;
    EXPECT_EQ(fn<CreateFn>(f.create)(&h), 0) << f.name;
    EXPECT_NE(h, nullptr) << f.name;
    return h;
  }
  void destroy(const Family& f, void* h) { EXPECT_EQ(fn<HandleFn>(f.destroy)(h), 0) << f.name; }

  std::string log() const {
    std::ifstream in(logDir_ / "exports.log");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // The handle's settings, read through the class they all derive from.
  static const storesvc::IOperBase& base(void* h) { return *static_cast<storesvc::IOperBase*>(h); }

  void* module_ = nullptr;
  fs::path logDir_;
};

}  // namespace

TEST_F(HandleExports, OrdinalsMatchTheirNames) {
  const struct {
    uint32_t ordinal;
    const char* name;
  } named[] = {{1, "ClientRecord_Init"}, {2, "ClientRecord_Uninit"}, {3, "SearchRecord_CreateInstance"}, {5, "SearchRecord_SetTimeOut"}, {23, "LockRecord_DestroyInstance"},
               {49, "ClientEnableHttps"},         {57, "ClientRecord_SetTimeOut"}, {59, "ClientRecord_GetLastErrorXml"},
               {84, "SearchRecord_GetLastErrorInfo"}, {108, "OskelmPassBack_GetLastErrorInfo"},
               {125, "SearchRecord_SetHttps"},    {128, "StoreService_CreateInstance"}, {132, "StoreService_Uninit"}};
  for (const auto& n : named) EXPECT_EQ(KavrelFindOrdinal(module_, n.ordinal), dlsym(module_, n.name)) << n.name;
  // Ordinals of operations not built yet, and 111, which belongs to none.
  for (uint32_t none : {111u, 133u}) EXPECT_EQ(KavrelFindOrdinal(module_, none), nullptr) << none;
  // Symbols of the platform layers stay inside the library.
  EXPECT_EQ(dlsym(module_, "_Z12mirrel_writeiPKcS0_z"), nullptr);
}

// Nothing but C names leaves the library: no standard-library template code
// (weak or unique symbols) that another module could bind to.
TEST_F(HandleExports, ExportsOnlyCNames) {
  const fs::path lib = fs::read_symlink("/proc/self/exe").parent_path() / "libhalvoring.so";
  FILE* nm = popen(("nm -D --defined-only '" + lib.string() + "'").c_str(), "r");
  ASSERT_NE(nm, nullptr);
  char line[4096];
  size_t exported = 0;
  while (std::fgets(line, sizeof line, nm) != nullptr) {
    std::istringstream fields(line);
    std::string address, kind, name;
    fields >> address >> kind >> name;
    if (name.rfind("__", 0) == 0) continue;  // a sanitizer's instrumentation, in sanitizer builds
    ++exported;
    EXPECT_TRUE(kind == "T" || name == "kavrel_ordinal_table") << line;
    EXPECT_NE(name.rfind("_Z", 0), 0u) << line;
  }
  EXPECT_EQ(pclose(nm), 0);
  EXPECT_GT(exported, 40u);
}

// Ordinals 1 and 2 start and stop the gateway client the library shares
// with its callers in the process.
TEST_F(HandleExports, ClientRecordStartsAndStopsTheGatewayClient) {
  void* gateway = dlopen("libpargoss_client.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(gateway, nullptr) << dlerror();
  using LoginFn = int32_t (*)(const void*, void*);
  auto login = reinterpret_cast<LoginFn>(dlsym(gateway, "PARGOSS_Login"));
  auto lastError = reinterpret_cast<InitFn>(dlsym(gateway, "PARGOSS_GetLastError"));
  ASSERT_NE(login, nullptr);
  ASSERT_NE(lastError, nullptr);
  // A login record to a port where nothing listens: the answer tells a started library from a stopped one.
  char request[304] = "127.0.0.1";
  request[144] = 1;
  const struct {
    uint32_t ordinal;
    int32_t error;
  } steps[] = {{1, 3}, {1, 3}, {2, 3}, {2, 1}};
  for (const auto& step : steps) {
    EXPECT_EQ(fn<InitFn>(step.ordinal)(), 0) << step.ordinal;
    EXPECT_EQ(login(request, nullptr), -1);
    EXPECT_EQ(lastError(), step.error) << "after ordinal " << step.ordinal;
  }
  dlclose(gateway);
}

TEST_F(HandleExports, DefaultsOfEveryFamily) {
  for (const auto& f : kFamilies) {
    void* h = create(f);
    EXPECT_EQ(base(h).linkType, 0) << f.name;
    EXPECT_EQ(base(h).connectTimeOut, f.connect) << f.name;
    EXPECT_EQ(base(h).sendTimeOut, f.send) << f.name;
    EXPECT_EQ(base(h).recvTimeOut, f.recv) << f.name;
    EXPECT_FALSE(base(h).https) << f.name;
    destroy(f, h);
  }
}

TEST_F(HandleExports, NullHandleCodes) {
  for (const auto& f : kFamilies) {
    EXPECT_EQ(fn<HandleFn>(f.destroy)(nullptr), f.destroyNull) << f.name;
    EXPECT_EQ(fn<TimeOutFn>(f.timeOut)(nullptr, 0, 1, 1, 1), f.timeOutNull) << f.name;
    if (f.https != 0) {
      EXPECT_EQ(fn<HttpsFn>(f.https)(nullptr, 1), f.httpsNull) << f.name;
    }
    EXPECT_NE(fn<CreateFn>(f.create)(nullptr), 0) << f.name;  // never written through
  }
  EXPECT_EQ(fn<TimeOutFn>(57)(nullptr, 0, 1, 1, 1), 2);
  EXPECT_EQ(fn<TimeOutFn>(57)(nullptr, -1, -1, -1, -1), 2);  // the handle is checked first
  EXPECT_EQ(fn<HttpsFn>(58)(nullptr, 1), 1);
  EXPECT_EQ(fn<TextFn>(84)(nullptr), nullptr);
  for (uint32_t ordinal : {59u, 85u, 86u, 100u, 108u}) {
    const char* text = fn<TextFn>(ordinal)(nullptr);
    ASSERT_NE(text, nullptr) << ordinal;
    EXPECT_STREQ(text, "") << ordinal;
  }
  const std::string lines = log();
  EXPECT_NE(lines.find("LockRecord_DestroyInstance> <[qor_errorcode=2], input instance == NULL>"), std::string::npos)
      << lines;
  EXPECT_NE(lines.find("EnvrPassBack_DestroyInstance> <[qor_errorcode=-1], instance is NULL>"), std::string::npos);
  EXPECT_NE(lines.find("ERROR SEARCHRECORD - <"), std::string::npos);
}

TEST_F(HandleExports, TimeOutChecks) {
  for (const auto& f : kFamilies) {
    void* h = create(f);
    const bool checked = f.timeOutNull == -3;
    // A negative send time-out is never tested and is stored as given.
    EXPECT_EQ(fn<TimeOutFn>(f.timeOut)(h, 1, 2, -5, 4), 0) << f.name;
    EXPECT_EQ(base(h).linkType, 1);
    EXPECT_EQ(base(h).connectTimeOut, 2);
    EXPECT_EQ(base(h).sendTimeOut, -5);
    EXPECT_EQ(base(h).recvTimeOut, 4);
    for (auto values : {std::array<int, 3>{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}) {
      const int rc = fn<TimeOutFn>(f.timeOut)(h, values[0], values[1], 9, values[2]);
      EXPECT_EQ(rc, checked ? -3 : 0) << f.name;
      EXPECT_EQ(base(h).sendTimeOut, checked ? -5 : 9) << f.name;
      // The values are checked before the handle.
      if (checked) {
        EXPECT_EQ(fn<TimeOutFn>(f.timeOut)(nullptr, values[0], values[1], 9, values[2]), -3);
      }
    }
    EXPECT_EQ(fn<TimeOutFn>(57)(h, 0, 7, -5, 8), 0);
    EXPECT_EQ(base(h).connectTimeOut, 7);
    EXPECT_EQ(fn<TimeOutFn>(57)(h, 0, -7, 1, 8), 1);
    EXPECT_EQ(base(h).connectTimeOut, 7);
    destroy(f, h);
  }
  EXPECT_NE(log().find("StoreService_SetTimeOut> <[6.X] linkType=1, connectTimeOut=2, sendTimeOut=-5, recvTimeOut=4>"),
            std::string::npos)
      << log();
}

TEST_F(HandleExports, HttpsSwitchAtCreationAndPerHandle) {
  for (const auto& f : kFamilies) {
    fn<VoidFn>(49)();
    void* on = create(f);
    fn<VoidFn>(50)();
    void* off = create(f);
    EXPECT_TRUE(base(on).https) << f.name;  // keeps the value it was created with
    EXPECT_FALSE(base(off).https) << f.name;
    EXPECT_EQ(fn<HttpsFn>(58)(off, 1), 0);
    EXPECT_TRUE(base(off).https);
    if (f.https != 0) {
      EXPECT_EQ(fn<HttpsFn>(f.https)(off, 0), 0) << f.name;
      EXPECT_FALSE(base(off).https) << f.name;
    }
    // The flag is the low byte of the argument.
    for (uint32_t ordinal : {58u, f.https}) {
      if (ordinal == 0) continue;
      EXPECT_EQ(fn<HttpsFn>(ordinal)(off, 0x100), 0);
      EXPECT_FALSE(base(off).https) << f.name << " " << ordinal;
      EXPECT_EQ(fn<HttpsFn>(ordinal)(off, 0x7FFFFF01), 0);
      EXPECT_TRUE(base(off).https) << f.name << " " << ordinal;
      EXPECT_EQ(fn<HttpsFn>(ordinal)(off, -256), 0);
      EXPECT_FALSE(base(off).https) << f.name << " " << ordinal;
    }
    destroy(f, on);
    destroy(f, off);
  }
}

TEST_F(HandleExports, AnyFamilyDestroysAnyHandle) {
  for (size_t i = 0; i < std::size(kFamilies); ++i) {
    const Family& other = kFamilies[(i + 3) % std::size(kFamilies)];
    destroy(other, create(kFamilies[i]));
  }
}

TEST_F(HandleExports, ErrorTextsOfNewHandles) {
  void* search = create(kFamilies[0]);
  ASSERT_NE(fn<TextFn>(84)(search), nullptr);
  EXPECT_STREQ(fn<TextFn>(84)(search), "");
  EXPECT_STREQ(fn<TextFn>(59)(search), "");
  // A backup handle keeps no error text: any error-text export answers "".
  void* backup = create(kFamilies[3]);
  EXPECT_STREQ(fn<TextFn>(59)(backup), "");
  EXPECT_STREQ(fn<TextFn>(86)(backup), "");
  destroy(kFamilies[0], search);
  destroy(kFamilies[3], backup);
  const std::string lines = log();
  EXPECT_NE(lines.find("SearchRecord_CreateInstance> <SearchRecord_CreateInstance sucessful>"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("StoreService_CreateInstance sucessful"), std::string::npos);
}

TEST_F(HandleExports, PassBackCreationNamesTheHandle) {
  void* h = create(kFamilies[6]);
  std::ostringstream pointer;
  pointer << h;
  EXPECT_NE(log().find("EnvrPassBack_CreateInstance sucessful, pObj=" + pointer.str()), std::string::npos) << log();
  destroy(kFamilies[6], h);
}
