/*
 * Registers the bars test environment during static initialization.
 */
#include <gtest/gtest.h>

#include "tests/bars/bars_fixture.h"

namespace {
// GoogleTest owns and deletes the environment; never delete it here.
const testing::Environment* const kBars = testing::AddGlobalTestEnvironment(new BarsEnvironment);
}
