#include "support/ScratchDataHome.h"

namespace {

// Registered before main runs; set up before the first test.
[[maybe_unused]] ::testing::Environment* const kScratchDataHome =
    ::testing::AddGlobalTestEnvironment(new pl::test::ScratchDataHome);

}  // namespace
