#include <gtest/gtest.h>

#include <vector>

#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/ui-package/rendering/masking/UiClipRectMath.h"

namespace UiClipTests
{
// Stands in for a rect mask: only its rectangle in canvas space.
struct Mask : OrvaneObject
{
    VorelEngine::Rect m_Rect;
    VorelEngine::Rect get_RectInCanvas() { return m_Rect; }
};
}

using System::Collections::Generic::List;
using UiClipTests::Mask;
using VorelEngine::Rect;
using VorelEngine::UI::UiClipRectMath;

ORVANE_CLASS(Mask, "UiClipTests", "Mask", kTestScriptImage, System::Object)
{
    ORVANE_FIELD(m_Rect, kOrvaneFieldPrivate);
}
ORVANE_CLASS(List<Mask*>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(List<OrvaneGenericParameter<0>>, Mask*);
    System::Collections::Generic::DescribeList<Mask*>(builder);
}

namespace
{
// The EXPECT macros do not stop the test, so one wrong rectangle reports every differing field.
void ExpectRect(Rect actual, Rect expected)
{
    EXPECT_FLOAT_EQ(actual.m_XMin, expected.m_XMin);
    EXPECT_FLOAT_EQ(actual.m_YMin, expected.m_YMin);
    EXPECT_FLOAT_EQ(actual.m_Width, expected.m_Width);
    EXPECT_FLOAT_EQ(actual.m_Height, expected.m_Height);
}

TEST(UiClipRectMathTest, IntersectionsKeepSharedEdgesAndDropDisjointRectangles)
{
    const struct
    {
        Rect a, b, expected;
    } cases[] = {
        { { 0, 0, 10, 10 }, { 5, 5, 10, 10 }, { 5, 5, 5, 5 } },
        { { 0, 0, 10, 10 }, { 20, 20, 5, 5 }, { 0, 0, 0, 0 } },
        { { 0, 0, 10, 10 }, { 10, 2, 5, 5 }, { 10, 2, 0, 5 } },
        { { -4, -4, 8, 8 }, { -2, -1, 1, 1 }, { -2, -1, 1, 1 } },
    };
    for (const auto& test : cases)
    {
        ExpectRect(UiClipRectMath::IntersectRects(test.a, test.b), test.expected);
        // The swapped call checks that the order of the operands does not matter.
        ExpectRect(UiClipRectMath::IntersectRects(test.b, test.a), test.expected);
    }
}

TEST(UiClipRectMathTest, CombinedRectangleIsValidOnlyWithArea)
{
    // Lists and masks are managed objects, so the runtime is started before the first is made; the
    // test above does without it.
    StartManagedTestRuntime();
    const struct
    {
        std::vector<Rect> masks;
        bool valid;
        Rect expected;
    } cases[] = {
        { {}, false, { 0, 0, 0, 0 } },
        { { { 1, 2, 3, 4 } }, true, { 1, 2, 3, 4 } },
        { { { 0, 0, 10, 10 }, { 5, 5, 10, 10 }, { 6, 0, 10, 10 } }, true, { 6, 5, 4, 5 } },
        { { { 0, 0, 10, 10 }, { 20, 20, 5, 5 } }, false, { 0, 0, 0, 0 } },
        { { { 0, 0, 10, 10 }, { 10, 0, 5, 5 } }, false, { 0, 0, 0, 0 } },
        { { { 0, 0, 10, 10 }, { 2, 2, 4, 0 }, { 0, 0, 10, 10 } }, false, { 0, 0, 0, 0 } },
    };
    // In the three-mask case the first two leave { 5, 5, 5, 5 }; the third spans x 6..16 and y
    // 0..10, which leaves x 6..10 and y 5..10, so { 6, 5, 4, 5 }.
    for (const auto& test : cases)
    {
        auto* masks = List<Mask*>::New();
        for (const Rect& rect : test.masks)
        {
            auto* mask = OrvaneNew<Mask>();
            mask->m_Rect = rect;
            masks->Add(mask);
        }
        // Starts as the opposite of the expected flag, so a path that forgot to write it would
        // fail.
        bool valid = !test.valid;
        ExpectRect(UiClipRectMath::CombinedClipRect(masks, &valid), test.expected);
        EXPECT_EQ(valid, test.valid) << test.masks.size();
    }
}
}
