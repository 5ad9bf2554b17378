/*
 * These tests pin down the built-in name tables and the per-draw buffer layout through their
 * public functions alone. The first two run rows of function pointers, so the vector, matrix,
 * texture and instance matrix look-ups share one loop body. The layout tests follow the order the
 * type needs: Reset, then SetSize, then AddMember for each member, and only then a look at the
 * status, the mask or the group offsets.
 */
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"

#include <gtest/gtest.h>

TEST(BuiltinShaderParams, NamesAndLookUpsAgreeForEveryIndex)
{
    // Each count is the length of its table, so the loop reaches the last valid index and the
    // count itself is the first index outside. A table that grows or shrinks needs its count
    // changed here.
    const struct
    {
        int32_t count;
        const char* (*name)(int32_t);
        bool (*find)(const char*, int32_t*);
    } tables[] = {
        {120, GetBuiltinVectorName, FindBuiltinVector},
        {21, GetBuiltinMatrixName, FindBuiltinMatrix},
        {23, GetBuiltinTextureName, FindBuiltinTexture},
        {6, GetBuiltinInstanceMatrixName, FindBuiltinInstanceMatrix},
    };
    for (const auto& table : tables)
    {
        for (int32_t i = 0; i < table.count; ++i)
        {
            int32_t found = -1;
            // The look-up may land on the index of an earlier entry if two entries share a name,
            // which the comparison below would catch.
            EXPECT_TRUE(table.find(table.name(i), &found)) << table.name(i);
            EXPECT_EQ(found, i) << table.name(i);
        }
        EXPECT_STREQ(table.name(table.count), "<noninit>");
        EXPECT_STREQ(table.name(-1), "<noninit>");
    }
}

TEST(BuiltinShaderParams, AliasesAndArrayNamesFindTheirIndices)
{
    // Several names may lead to one index, so these rows check only the way from name to index;
    // the name reported for that index may be a different one.
    const struct
    {
        bool (*find)(const char*, int32_t*);
        const char* name;
        int32_t index;
    } cases[] = {
        {FindBuiltinMatrix, "vorel_World2Shadow2", 8},
        {FindBuiltinMatrix, "_LightMatrix0", 15},
        {FindBuiltinMatrix, "vorel_WorldToShadow", 6},
        {FindBuiltinVector, "glstate_light2_position", 10},
        {FindBuiltinVector, "vorel_LightColor", 0},
        {FindBuiltinVector, "vorel_CameraWorldClipPlanes", 89},
        {FindBuiltinInstanceMatrix, "_World2Object", 1},
        {FindBuiltinTexture, "grey", 4},
    };
    for (const auto& testCase : cases)
    {
        int32_t index = -1;
        EXPECT_TRUE(testCase.find(testCase.name, &index)) << testCase.name;
        EXPECT_EQ(index, testCase.index) << testCase.name;
    }
    // Only the index where an array starts reports its length. The array at 0 has 8 elements, yet
    // index 1, which lies inside it, reports 1.
    EXPECT_EQ(GetBuiltinVectorArraySize(0), 8);
    EXPECT_EQ(GetBuiltinVectorArraySize(89), 6);
    EXPECT_EQ(GetBuiltinVectorArraySize(1), 1);
    EXPECT_EQ(GetBuiltinMatrixArraySize(6), 4);
    EXPECT_EQ(GetBuiltinMatrixArraySize(7), 1);
    // The light colours have the numbers 0 to 7, so 8 is the first name past the array. Null is
    // passed for the index here to check that a caller may ask only whether a name is known.
    EXPECT_FALSE(FindBuiltinVector("vorel_LightColor8", nullptr));
    EXPECT_FALSE(FindBuiltinVector("", nullptr));
    EXPECT_FALSE(FindBuiltinMatrix(nullptr, nullptr));
    EXPECT_TRUE(FindBuiltinTexture("white", nullptr));
}

TEST(BuiltinShaderParams, PerDrawNamesIgnoreLetterCase)
{
    EXPECT_TRUE(IsPerDrawBuiltinName("VOREL_SHAR"));
    EXPECT_TRUE(IsPerDrawBuiltinName("vorel_4LightIndices1"));
    EXPECT_FALSE(IsPerDrawBuiltinName("vorel_MatrixVP"));
    EXPECT_FALSE(IsPerDrawBuiltinName(nullptr));
}

namespace
{
PerDrawMember Matrix(const char* name, int32_t offset)
{
    // Four rows of 16 bytes make 64 bytes, which is why the next matrix in the tests starts 64
    // bytes further on.
    return PerDrawMember{name, 4, 4, offset, 0};
}

PerDrawMember Vector(const char* name, int32_t offset)
{
    return PerDrawMember{name, 3, 1, offset, 0};
}
}

TEST(BuiltinShaderParams, PerDrawLayoutFindsEachGroupsBlock)
{
    PerDrawLayout layout;
    layout.Reset();
    layout.SetSize(240);
    layout.AddMember(Matrix("vorel_ObjectToWorld", 0));
    layout.AddMember(Matrix("vorel_WorldToObject", 64));
    layout.AddMember(Vector("vorel_LightmapST", 144));
    // This unknown name shares offset 160 with the member added next. The status stays fine, which
    // shows that names outside the groups take no row.
    layout.AddMember(Vector("_SomethingElse", 160));
    layout.AddMember(Vector("vorel_DynamicLightmapST", 160));
    EXPECT_EQ(layout.status, PerDrawLayout::kFine);
    // Bits 0 and 1 are set: the two matrices belong to group 0 and the two lightmap vectors to
    // group 1, whose block starts at 144.
    EXPECT_EQ(layout.groupMask, 3u);
    int32_t offsets[kPerDrawGroupCount];
    ASSERT_TRUE(layout.ComputeGroupOffsets(offsets));
    EXPECT_EQ(offsets[0], 0);
    EXPECT_EQ(offsets[1], 144);
    EXPECT_EQ(offsets[2], -1);

    // The swapped matrices fill all 128 bytes without a clash, so the status is fine. Their order
    // differs from that of the group, though, so the group has no single start and the offsets are
    // refused.
    layout.Reset();
    layout.SetSize(128);
    layout.AddMember(Matrix("vorel_ObjectToWorld", 64));
    layout.AddMember(Matrix("vorel_WorldToObject", 0));
    EXPECT_EQ(layout.status, PerDrawLayout::kFine);
    EXPECT_FALSE(layout.ComputeGroupOffsets(offsets));
}

TEST(BuiltinShaderParams, PerDrawLayoutStatusNamesTheFirstProblem)
{
    // The buffer has 64 bytes in each case. Offset 8 is no multiple of 16, and a matrix at 16
    // would end at 80. A matrix type with one row counts as a wrong type, just as an unsuitable
    // type code does.
    const struct
    {
        PerDrawMember member;
        int32_t status;
    } cases[] = {
        {Vector("vorel_SHAr", 8), PerDrawLayout::kUnaligned},
        {PerDrawMember{"vorel_SHAr", 3, 1, 0, 2}, PerDrawLayout::kArrayMember},
        {PerDrawMember{"vorel_SHAr", 2, 1, 0, 0}, PerDrawLayout::kWrongType},
        {PerDrawMember{"vorel_ObjectToWorld", 4, 1, 0, 0}, PerDrawLayout::kWrongType},
        {Matrix("vorel_ObjectToWorld", 16), PerDrawLayout::kBeyondSize},
        {Vector("vorel_SHAr", 0), PerDrawLayout::kFine},
    };
    for (const auto& testCase : cases)
    {
        PerDrawLayout layout;
        layout.Reset();
        layout.SetSize(64);
        layout.AddMember(testCase.member);
        EXPECT_EQ(layout.status, testCase.status) << testCase.member.name << " " << testCase.member.offset;
    }

    PerDrawLayout layout;
    layout.Reset();
    layout.SetSize(64);
    // Both vectors ask for the row at offset 0, and the second one finds it taken.
    layout.AddMember(Vector("vorel_SHAr", 0));
    layout.AddMember(Vector("vorel_SHAg", 0));
    EXPECT_EQ(layout.status, PerDrawLayout::kRowClash);
    layout.Reset();
    layout.SetSize(64);
    // Repeating the same size is harmless; only the later 80 contradicts the stored 64.
    layout.SetSize(64);
    EXPECT_EQ(layout.status, PerDrawLayout::kFine);
    layout.SetSize(80);
    EXPECT_EQ(layout.status, PerDrawLayout::kSizeDiffers);
}
