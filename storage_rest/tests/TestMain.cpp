// The library is started once per test program, as its callers do.
#include <gtest/gtest.h>

#include "rostavel/rostavel.h"

namespace {

class RostavelEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_EQ(rostavel_init(), 1); }
  void TearDown() override { EXPECT_EQ(rostavel_fini(), 0); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new RostavelEnvironment);

}  // namespace
