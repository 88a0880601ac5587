// The text library as a loadable module: its lookup is ordinal 1.
#include "polvenna/Polvenna.h"
#include "winapi/exports.h"

namespace {
std::string& PolvennaLookup(std::string& out, const char* key) { return Polvenna_GetText(out, key); }
}  // namespace

KAVREL_ORDINAL_TABLE(KAVREL_ORDINAL(1, PolvennaLookup))
