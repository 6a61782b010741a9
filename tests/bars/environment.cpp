/*
 * Registers a BarsEnvironment with GoogleTest while the program's static objects are initialised.
 */
#include <gtest/gtest.h>

#include "bars_fixture.h"

namespace {
const testing::Environment* const kBars = testing::AddGlobalTestEnvironment(new BarsEnvironment);
}
