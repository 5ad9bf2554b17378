/*
 * Checks the three set-if-changed helpers by calling each with a differing value and then an equal
 * one, looking at both the answer and what is left in the field.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/ui-package/rendering/UiSetPropertyHelper.h"

namespace
{
using VorelEngine::Color;
using VorelEngine::UI::UiSetPropertyHelper;

enum class Fill : int32_t
{
    Horizontal,
    Vertical,
};

TEST(UiSetPropertyHelperTest, ColoursCompareExactlyChannelByChannel)
{
    Color stored { 0.5f, 0.5f, 0.5f, 1.0f };
    // Floats just above 0.5 lie about 6e-8 apart, so adding 1e-7 lands two steps up and the blue
    // channels really differ.
    const Color nearly { 0.5f, 0.5f, 0.5f + 1e-7f, 1.0f };
    EXPECT_TRUE(Color::op_Equality(stored, nearly)) << "the colour's own equality calls them equal";
    EXPECT_TRUE(UiSetPropertyHelper::ChangeColour(stored, nearly));
    EXPECT_EQ(stored.b, nearly.b);
    EXPECT_FALSE(UiSetPropertyHelper::ChangeColour(stored, nearly));
    const Color withNaN { NAN, 0.0f, 0.0f, 1.0f };
    EXPECT_TRUE(UiSetPropertyHelper::ChangeColour(stored, withNaN));
    // The field already holds this very colour, yet NaN != NaN makes the red comparison fail
    // again.
    EXPECT_TRUE(UiSetPropertyHelper::ChangeColour(stored, withNaN)) << "NaN never equals";
}

TEST(UiSetPropertyHelperTest, ValuesChangeOnlyTheFirstTime)
{
    Fill fill = Fill::Horizontal;
    EXPECT_TRUE(UiSetPropertyHelper::ChangeValue(fill, Fill::Vertical));
    EXPECT_FALSE(UiSetPropertyHelper::ChangeValue(fill, Fill::Vertical));
    EXPECT_EQ(fill, Fill::Vertical);
    float amount = NAN;
    EXPECT_FALSE(UiSetPropertyHelper::ChangeValue(amount, NAN)) << "the float equality holds NaN equal to NaN";
    EXPECT_TRUE(UiSetPropertyHelper::ChangeValue(amount, 0.0f));
}

TEST(UiSetPropertyHelperTest, ReferencesUseTheStoredObjectsEquality)
{
    StartManagedTestRuntime();
    OrvaneString* stored = nullptr;
    // The type argument is spelled out because T cannot be deduced from a bare nullptr.
    EXPECT_FALSE(UiSetPropertyHelper::ChangeReference<OrvaneString>(stored, nullptr));
    OrvaneString* first = OrvaneNewString("sprite");
    EXPECT_TRUE(UiSetPropertyHelper::ChangeReference(stored, first));
    EXPECT_FALSE(UiSetPropertyHelper::ChangeReference(stored, OrvaneNewString("sprite"))) << "an equal object";
    // The second "sprite" is a separate object with equal text, so the field keeps pointing at the
    // first one.
    EXPECT_EQ(stored, first);
    EXPECT_TRUE(UiSetPropertyHelper::ChangeReference(stored, OrvaneNewString("other")));
}
}
