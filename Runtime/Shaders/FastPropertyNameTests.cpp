#include <gtest/gtest.h>

#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

TEST(FastPropertyName, EqualNamesShareOneIdAndNullIsMinusOne)
{
    FastPropertyName first, again, other, empty, none;
    first.Init("_ProbeColor");
    again.Init("_ProbeColor");
    other.Init("_probecolor");
    empty.Init("");
    none.Init(nullptr);
    EXPECT_GT(first.index, 0);
    EXPECT_EQ(again.index, first.index);
    EXPECT_NE(other.index, first.index);
    EXPECT_EQ(empty.index, 0);
    EXPECT_EQ(none.index, -1);
    EXPECT_STREQ(FastPropertyName::GetName(first.index), "_ProbeColor");
    EXPECT_STREQ(FastPropertyName::GetName(-1), "<noninit>");
}

TEST(ShaderPropertySheet, LayoutHashFollowsNamesAndKindsNotValues)
{
    const float vector[4] = { 1, 2, 3, 4 };
    ShaderPropertySheet a, b, c;
    for (ShaderPropertySheet* sheet : { &a, &b, &c })
    {
        sheet->SetFloat(7, sheet == &b ? 2.0f : 1.0f, 0);
        sheet->SetVector(sheet == &c ? 9 : 8, vector, 0);
        sheet->ComputeHash();
    }
    EXPECT_NE(a.GetLayoutHash(), 0u);
    EXPECT_EQ(a.GetLayoutHash(), b.GetLayoutHash());
    EXPECT_NE(a.GetFullHash(), b.GetFullHash());
    EXPECT_NE(a.GetLayoutHash(), c.GetLayoutHash());
    EXPECT_EQ(a.GetKindEnd(kShaderPropertyFloat), 1);
    EXPECT_EQ(a.GetKindEnd(kShaderPropertyVector), 2);

    a.Clear(true);
    a.ComputeHash();
    EXPECT_EQ(a.GetPropertyCount(), 0);
    EXPECT_EQ(a.GetLayoutHash(), 0u);
}
