// Loading a library by its platform name and binding its functions by
// ordinal and by name.
#include "KernelTestSupport.h"
#include "winapi/module.h"

namespace {

using AddFn = int32_t (*)(int32_t, int32_t);
using VersionFn = int32_t (*)();
using NegateFn = int32_t (*)(int32_t);

TEST(ModuleTest, OrdinalsAndNamesResolveInALibraryLoadedByItsDllName) {
  HMODULE module = LoadLibraryA("ModuleTestLib.dll");
  ASSERT_NE(module, 0u);
  EXPECT_EQ(LoadLibraryA("ModuleTestLib"), module);  // same library, one more reference

  auto add = reinterpret_cast<AddFn>(GetProcAddress(module, MAKEINTRESOURCEA(1)));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);
  auto negate = reinterpret_cast<NegateFn>(GetProcAddress(module, MAKEINTRESOURCEA(5)));
  ASSERT_NE(negate, nullptr);
  EXPECT_EQ(negate(4), -4);
  auto version = reinterpret_cast<VersionFn>(GetProcAddress(module, "ModuleTest_Version"));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version(), 7);
  // An ordinal and a name of one function must give the same address: 2 goes with
  // ModuleTest_Version, 112 with _ModuleTest_Twice@4.
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(2))), reinterpret_cast<void*>(version));

  auto twice = reinterpret_cast<NegateFn>(GetProcAddress(module, "_ModuleTest_Twice@4"));
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(twice(4), 8);
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(112))), reinterpret_cast<void*>(twice));

  // Names must match in full. The @4 is the stdcall suffix for four bytes of arguments, so neither
  // @8 nor the bare name finds the function.
  for (LPCSTR missing : {MAKEINTRESOURCEA(3), MAKEINTRESOURCEA(0), static_cast<LPCSTR>("Negate"),
                         static_cast<LPCSTR>("_ModuleTest_Twice@8"), static_cast<LPCSTR>("_Negate@4"),
                         static_cast<LPCSTR>("ModuleTest_Twice")}) {
    // Cleared on each pass so that an error left by the previous lookup cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module, missing), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  }
  char path[4096] = {};
  EXPECT_GT(GetModuleFileNameA(module, path, sizeof path), 0u);
  EXPECT_NE(std::string(path).find("libModuleTestLib.so"), std::string::npos);

  // Two loads took two references, so two frees succeed and the third fails; after that the handle
  // resolves nothing.
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_FALSE(FreeLibrary(module));
  EXPECT_EQ(GetProcAddress(module, "ModuleTest_Version"), nullptr);
}

TEST(ModuleTest, MissingLibrariesAreReported) {
  EXPECT_EQ(LoadLibraryA("NoSuchLibrary.dll"), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  // The library exists, as the call below shows, so this failure comes from the flags alone.
  EXPECT_EQ(LoadLibraryExA("ModuleTestLib.dll", 0, 0x100), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_NE(LoadLibraryExA("ModuleTestLib.dll", 0, LOAD_WITH_ALTERED_SEARCH_PATH), 0u);
  char path[8] = {};
  // Module 0 is the running program. Its path does not fit in 8 bytes, so the call returns the
  // buffer size and keeps seven characters and the terminator.
  EXPECT_EQ(GetModuleFileNameA(0, path, sizeof path), sizeof path);  // cut to the buffer
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(path[7], '\0');
}

}  // namespace
