// Which names the earlier library publishes, and that it and the current
// library stand side by side under the same names.
#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "FenloweApi.h"

namespace {

// GetProcAddress compares the whole name, so a caller must ask for the exact spelling. Each pair
// holds the name that binds and the plain one that must not.
TEST(FenloweExportsTest, DecoratedNamesBindAndTheirPlainNamesDoNot) {
  HMODULE m = FenloweApi::Get().module;
  ASSERT_NE(m, HMODULE{});
  const char* decorated[][2] = {
      {"_Layout_AddCruiseWnd@12", "Layout_AddCruiseWnd"},
      {"_Layout_ConvertToLogicIndex@8", "Layout_ConvertToLogicIndex"},
      {"_Layout_ConvertToRealIndex@8", "Layout_ConvertToRealIndex"},
      {"_Layout_GetAlarmMode@8", "Layout_GetAlarmMode"},
      {"_Layout_SetAlarmMode@8", "Layout_SetAlarmMode"},
      {"_Layout_GetWndAlarmKeywords@12", "Layout_GetWndAlarmKeywords"},
      {"_Layout_SetWndAlarmKeywords@12", "Layout_SetWndAlarmKeywords"},
      {"_Layout_GetCruiseWndAlarmKeywords@16", "Layout_GetCruiseWndAlarmKeywords"},
      {"_Layout_SetCruiseWndAlarmKeywords@16", "Layout_SetCruiseWndAlarmKeywords"},
      {"_Layout_GetWndPosForFloat@16", "Layout_GetWndPosForFloat"},
      {"_Layout_SetWndTop@12", "Layout_SetWndTop"}};
  for (const auto& names : decorated) {
    EXPECT_NE(GetProcAddress(m, names[0]), nullptr) << names[0];
    EXPECT_EQ(GetProcAddress(m, names[1]), nullptr) << names[1];
  }
}

TEST(FenloweExportsTest, TheFunctionsOfAreaIdsNamesContainersAndOwnSplitsAreMissing) {
  HMODULE m = FenloweApi::Get().module;
  ASSERT_NE(m, HMODULE{});
  // Layout_SetWndName is asked for in both spellings, so that a missing decoration cannot be the
  // reason it is not found.
  for (const char* name :
       {"Layout_ShowAreaID", "Layout_BindAreaID", "Layout_GetWndAreaID", "Layout_BindCruiseWndAreaID",
        "Layout_GetCruiseWndAreaID", "_Layout_SetWndName@12", "Layout_SetWndName", "_Layout_SetCruiseWndName@16",
        "Layout_GetCruiseWndContainerID", "Layout_SetCruiseWndContainerID", "Layout_SetCruiseWndSplit",
        "Layout_GetCruiseWndSplit", "_Layout_SetCruiseWndPos@16", "_Layout_GetSpliceWndPos@8"}) {
    EXPECT_EQ(GetProcAddress(m, name), nullptr) << name;
  }
  // The counter-check: these names do bind, so the nulls above do not come from a lookup that
  // finds nothing at all.
  for (const char* name : {"Layout_CreateHandle", "Layout_SplitWnd", "Layout_SwapWnd", "Layout_GetCruiseWndParentID"}) {
    EXPECT_NE(GetProcAddress(m, name), nullptr) << name;
  }
}

TEST(FenloweExportsTest, BothLibrariesOpenLocallyWithTheirOwnFunctionsUnderOneName) {
  // The link leads to the running test program, so both libraries are looked for beside it,
  // whatever the working directory is.
  const std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  // Kept mapped after dlclose: what the libraries' start-up made stays
  // reachable instead of showing as leaked.
  void* earlier = dlopen((dir / "libFenlowe.so").c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  // RTLD_LOCAL keeps each library's symbols out of the global scope, so the second one does not
  // resolve the shared names to functions of the first.
  void* current = dlopen((dir / "libAmbrevo.so").c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  ASSERT_NE(earlier, nullptr) << dlerror();
  ASSERT_NE(current, nullptr) << dlerror();
  for (const char* name : {"Layout_CreateHandle", "Layout_SplitWnd", "Layout_GetSplitInfo", "Layout_SetLayout"}) {
    void* a = dlsym(earlier, name);
    void* b = dlsym(current, name);
    EXPECT_NE(a, nullptr) << name;
    EXPECT_NE(b, nullptr) << name;
    // Equal addresses would mean that both handles lead to the same function.
    EXPECT_NE(a, b) << name;
  }
  // A name only the current library has, which shows that each handle leads to its own library and
  // that neither was loaded in place of the other.
  EXPECT_EQ(dlsym(earlier, "Layout_BindAreaID"), nullptr);
  EXPECT_NE(dlsym(current, "Layout_BindAreaID"), nullptr);
  dlclose(current);
  dlclose(earlier);
}

}  // namespace
