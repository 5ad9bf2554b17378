/*
 * Checks the static easing functions of the tweener by calling them directly, with no scene,
 * component or running tween. A table of cases pins single curves to worked values, a loop then
 * holds the curves found by number to their two ends, and the last tests cover the punch curve and
 * the angle blend. The functions take everything as arguments, so the tests share no state and may
 * run in any order.
 */
#include <gtest/gtest.h>

#include "managed/game/tween/Tweener.h"

namespace
{
using GameTween::Tweener;

struct CurveCase
{
    const char* name;
    float (*curve)(float, float, float);
    float start, end, value;
    float expected;
    // Zero asks for exact float equality; a positive value is the largest difference allowed.
    float tolerance;
};

TEST(TweenEasing, CurvesGiveTheirKnownValues)
{
    // The exact cases come out as values a float holds without rounding: half way, a square curve
    // over a span of 10 gives 10 * 0.25 = 2.5. The two Expo rows record that those curves stop
    // 1/1024 short of an end, since 2 to the power -10 is not zero.
    const CurveCase cases[] = {
        { "InQuad", &Tweener::EaseInQuad, 0, 10, 0.5f, 2.5f, 0 },
        { "OutQuad", &Tweener::EaseOutQuad, 0, 10, 0.5f, 7.5f, 0 },
        { "InOutQuad", &Tweener::EaseInOutQuad, 0, 1, 0.25f, 0.125f, 0 },
        { "OutBounce", &Tweener::EaseOutBounce, 0, 1, 0.5f, 0.765625f, 0 },
        { "OutBounce end", &Tweener::EaseOutBounce, 0, 1, 1.0f, 1.0f, 1e-5f },
        { "InBack", &Tweener::EaseInBack, 0, 1, 0.5f, -0.0876975f, 1e-5f },
        { "Spring", &Tweener::EaseSpring, 0, 1, 0.5f, 1.051f, 1e-3f },
        { "Spring start", &Tweener::EaseSpring, 2, 5, 0.0f, 2.0f, 0 },
        { "Spring end", &Tweener::EaseSpring, 2, 5, 1.0f, 5.0f, 0 },
        { "Spring clamps", &Tweener::EaseSpring, 2, 5, 3.0f, 5.0f, 0 },
        { "Linear clamps", &Tweener::EaseLinear, 2, 5, -1.0f, 2.0f, 0 },
        { "InElastic", &Tweener::EaseInElastic, 0, 1, 0.5f, -0.015625f, 1e-5f },
        { "OutElastic", &Tweener::EaseOutElastic, 0, 1, 0.5f, 1.015625f, 1e-5f },
        { "InElastic ends", &Tweener::EaseInElastic, 3, 7, 1.0f, 7.0f, 0 },
        { "InOutElastic ends", &Tweener::EaseInOutElastic, 3, 7, 1.0f, 7.0f, 0 },
        { "OutElastic starts", &Tweener::EaseOutElastic, 3, 7, 0.0f, 3.0f, 0 },
        { "InExpo misses its start", &Tweener::EaseInExpo, 0, 1, 0.0f, 1.0f / 1024.0f, 0 },
        { "OutExpo misses its end", &Tweener::EaseOutExpo, 0, 1, 1.0f, 1023.0f / 1024.0f, 0 },
        { "InOutSine middle", &Tweener::EaseInOutSine, 0, 1, 0.5f, 0.5f, 1e-6f },
        { "OutCubic", &Tweener::EaseOutCubic, 0, 8, 0.5f, 7.0f, 0 },
        { "InOutBounce middle", &Tweener::EaseInOutBounce, 0, 1, 0.5f, 0.5f, 1e-6f },
    };
    for (const CurveCase& c : cases)
    {
        const float got = c.curve(c.start, c.end, c.value);
        if (c.tolerance == 0)
            EXPECT_EQ(got, c.expected) << c.name;
        else
            EXPECT_NEAR(got, c.expected, c.tolerance) << c.name;
    }
}

TEST(TweenEasing, EveryCurveStartsAndEndsNearItsEnds)
{
    // PunchCurve is 32, so this walks the numbers 0 to 31. A curve added to the enumeration before
    // it is covered without touching the test.
    for (int32_t kind = 0; kind < GameTween::PunchCurve; ++kind)
    {
        auto* curve = Tweener::CurveOf(kind);
        ASSERT_NE(curve, nullptr) << kind;
        // The margin has to admit the Expo curves: over this span of 4 they miss an end by 4/1024,
        // about 0.004.
        EXPECT_NEAR(curve(2, 6, 0), 2, 0.01f) << kind;
        EXPECT_NEAR(curve(2, 6, 1), 6, 0.01f) << kind;
    }
    EXPECT_EQ(Tweener::CurveOf(GameTween::PunchCurve), nullptr);
    EXPECT_EQ(Tweener::CurveOf(-1), nullptr);
}

TEST(TweenEasing, PunchRisesThenDiesToZero)
{
    // 0.5946 is 2 to the power -0.75, the decay expected at 0.075 with the swing at full height.
    EXPECT_NEAR(Tweener::Punch(1, 0.075f), 0.5946f, 1e-4f);
    EXPECT_EQ(Tweener::Punch(3, 0), 0);
    EXPECT_EQ(Tweener::Punch(3, 1), 0);
}

TEST(TweenEasing, AnglesTakeTheShorterArc)
{
    // Results are not wrapped into 0 to 360: from 350 to 10 the way is +20 degrees, so half way is
    // 360 and the end is 370.
    EXPECT_EQ(Tweener::EaseAngleLerp(350, 10, 0.5f), 360);
    EXPECT_EQ(Tweener::EaseAngleLerp(10, 350, 0.5f), 0);
    // A gap of exactly 180 degrees goes upwards.
    EXPECT_EQ(Tweener::EaseAngleLerp(0, 180, 0.5f), 90);
    EXPECT_EQ(Tweener::EaseAngleLerp(350, 10, 1), 370);
    EXPECT_EQ(Tweener::EaseAngleLerp(10, 350, 1), -10);
}
}
