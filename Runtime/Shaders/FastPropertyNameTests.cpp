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

TEST(FastPropertyName, BuiltinNamesCarryTheirKindInTheTopBits)
{
    struct Case
    {
        const char* name;
        uint32_t id;
    };
    const Case cases[] = {
        { "vorel_LightColor0", 0x40000000u },
        { "glstate_light2_position", 0x4000000Au },
        { "vorel_LightColor", 0x40000000u },
        { "vorel_MatrixVP", 0x80000003u },
        { "vorel_World2Shadow2", 0x80000008u },
        { "white", 0xC0000000u },
        { "vorel_SpecCube1", 0xC0000015u },
    };
    for (const Case& c : cases)
    {
        FastPropertyName property;
        property.Init(c.name);
        EXPECT_EQ(uint32_t(property.index), c.id) << c.name;
        EXPECT_TRUE(IsBuiltinPropertyName(property.index)) << c.name;
    }
    EXPECT_STREQ(FastPropertyName::GetName(int32_t(0x80000003u)), "vorel_MatrixVP");
    EXPECT_STREQ(FastPropertyName::GetName(int32_t(0xC0000000u)), "white");
    EXPECT_STREQ(FastPropertyName::GetName(int32_t(0x40000000u | 120)), "<noninit>");

    // The per-object matrices are no device values: they get ordinary ids.
    FastPropertyName objectToWorld;
    objectToWorld.Init("vorel_ObjectToWorld");
    EXPECT_FALSE(IsBuiltinPropertyName(objectToWorld.index));
    EXPECT_FALSE(IsBuiltinPropertyName(-1));
}
