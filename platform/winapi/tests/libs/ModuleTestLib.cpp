// A library bound by ordinal and by name in the module tests.
#include <cstdint>

#include "winapi/exports.h"

KAVREL_API int32_t ModuleTest_Add(int32_t a, int32_t b) { return a + b; }
KAVREL_API int32_t ModuleTest_Version() { return 7; }
// Only in the ordinal table, not exported by name.
static int32_t Negate(int32_t a) { return -a; }
static int32_t Twice(int32_t a) { return 2 * a; }

KAVREL_ORDINAL_TABLE(
    KAVREL_ORDINAL(1, ModuleTest_Add),
    KAVREL_ORDINAL(2, ModuleTest_Version),
    KAVREL_ORDINAL(5, Negate),
    // Published under its decorated standard-call name only.
    KAVREL_ORDINAL_EXPORT{112, "_ModuleTest_Twice@4", reinterpret_cast<void*>(&Twice)})
