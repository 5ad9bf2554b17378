/*
 * Tests the registry with a hand-set clock and a fake joystick list that counts its calls, so
 * refresh timing is checked without real time or hardware.
 */
#include <gtest/gtest.h>

#include "Runtime/Input/NamedInputRegistry.h"

namespace
{
double s_Now = 0.0;
int s_Refreshes = 0;

double Clock()
{
    return s_Now;
}

void ListTwoJoysticks(dynamic_array<core::string>& names)
{
    ++s_Refreshes;
    names.push_back(core::string("Pad A"));
    names.push_back(core::string("Pad B"));
}

TEST(NamedInputRegistry, NamesAreFoundCaseSensitivelyAndStatesSetByName)
{
    NamedInputRegistry registry(Clock, ListTwoJoysticks);
    EXPECT_EQ(registry.FindOrAdd(nullptr), -1);
    EXPECT_EQ(registry.FindOrAdd("Fire"), 0);
    // Differs from the first name only in case, so it gets its own entry.
    EXPECT_EQ(registry.FindOrAdd("fire"), 1);
    EXPECT_EQ(registry.FindOrAdd("Fire"), 0);
    EXPECT_EQ(registry.GetState(0), 1);
    registry.SetState("Fire", 7);
    EXPECT_EQ(registry.GetState(0), 7);
    EXPECT_EQ(registry.GetState(1), 1);
}

TEST(NamedInputRegistry, JoysticksRefreshAtMostOnceASecond)
{
    s_Refreshes = 0;
    s_Now = 10.0;
    NamedInputRegistry registry(Clock, ListTwoJoysticks);
    registry.FindOrAdd("Jump");
    s_Now = 10.9;
    registry.FindOrAdd("Jump");
    EXPECT_EQ(s_Refreshes, 1);
    EXPECT_EQ(registry.GetJoystickNames().size(), 2u);
    // 1.5 s after the refresh at 10.0; the lookup at 10.9 did not restart the interval.
    s_Now = 11.5;
    registry.FindOrAdd("Jump");
    EXPECT_EQ(s_Refreshes, 2);
    // Still two, not four, because the old names are cleared before the fake appends again.
    EXPECT_EQ(registry.GetJoystickNames().size(), 2u);
}
}
