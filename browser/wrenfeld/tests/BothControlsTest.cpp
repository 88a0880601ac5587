// A host program includes both browser controls' headers in one source.
#include <gtest/gtest.h>

#include "corvantix/CCorvantixCtrl.h"
#include "wrenfeld/CIQorCheckToolActiveX.h"

namespace {

TEST(BothControls, OneSourceSeesOneSetOfResultCodes) {
  const wrenfeld::HRESULT ok = S_OK;
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(S_FALSE, 1);
}

}  // namespace
