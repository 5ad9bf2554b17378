/*
 * Relies on no player settings being loaded in the test process.
 */
#include "Runtime/Math/ColorSpaceConversion.h"

#include <gtest/gtest.h>

TEST(ColorSpaceConversion, ActiveColorSpaceIsUnknownBeforePlayerSettingsLoad)
{
    EXPECT_EQ(-1, GetActiveColorSpace());
}
