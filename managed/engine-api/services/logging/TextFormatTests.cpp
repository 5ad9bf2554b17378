/*
 * Checks that FormatValues boxes its values in order and that formatting errors reach the caller.
 */
#include "managed/engine-api/services/logging/TextFormat.h"

#include <gtest/gtest.h>

#include "Runtime/Testing/Managed/ManagedTestClasses.h"

namespace
{
TEST(TextFormatTest, FillsTheLiteralAndRaisesForAMissingArgument)
{
    StartManagedTestRuntime();
    EXPECT_EQ(OrvaneStringToUTF8(VorelEngine::TextFormat::FormatValues("({0:F2}, {1})", 2.5f, 7)), "(2.50, 7)");
    // Index 1 asks for a second argument, but one is given.
    EXPECT_EQ(DescribeRaised([] { VorelEngine::TextFormat::FormatValues("{1}", 1); }).rfind("System.FormatException", 0), 0u);
}
}
