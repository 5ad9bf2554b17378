/*
 * Checks the default font settings, the clamping done after loading, and loading of data stored
 * under older field names. The clamping test calls OnAfterDeserialize on records filled by hand;
 * the last test sends a record through the binary writer and the converting reader first, then
 * makes the same call.
 */
#include "managed/ui-package/text/UiFontData.h"

#include <gtest/gtest.h>

#include "Runtime/Scripting/Serialization/ManagedSerializationTestClasses.h"
#include "Runtime/SerializedData/Streams/ConvertingBinaryRead.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
using VorelEngine::UI::UiFontData;

class UiFontDataTest : public ::testing::Test
{
protected:
    // Brings up the managed runtime before a test body allocates records, and lives as long as
    // that one test.
    ScopedFixtureMonoManager scripting;
};

TEST_F(UiFontDataTest, DefaultSettingsDifferFromAPlainRecord)
{
    UiFontData* defaults = UiFontData::DefaultFontSettings();
    EXPECT_EQ(14, defaults->m_PointSize);
    EXPECT_EQ(10, defaults->m_AutoSizeMin);
    EXPECT_EQ(40, defaults->m_AutoSizeMax);
    EXPECT_TRUE(defaults->m_Markup);
    EXPECT_EQ(1.0f, defaults->m_LineGap);
    EXPECT_FALSE(defaults->m_AutoSize);

    UiFontData* plain = OrvaneNew<UiFontData>();
    plain->ctor();
    EXPECT_EQ(0, plain->m_PointSize);
    EXPECT_FALSE(plain->m_Markup);
    EXPECT_EQ(0.0f, plain->m_LineGap);
}

TEST_F(UiFontDataTest, LoadingClampsTheSizeFirstThenTheBestFitLimitsAgainstIt)
{
    struct Case
    {
        int32_t size, minimum, maximum;
        int32_t clampedSize, clampedMinimum, clampedMaximum;
    };
    // In the second row the size -3 becomes 0, which leaves the minimum only the range 0 to 0, so
    // 5 becomes 0, while 1000 stops at 300. The third row is already in range and must come
    // through unchanged.
    const Case cases[] = {
        { 500, 400, 20, 300, 300, 300 },
        { -3, 5, 1000, 0, 0, 300 },
        { 14, 10, 40, 14, 10, 40 },
        { 20, 30, 10, 20, 20, 20 },
    };
    for (const Case& c : cases)
    {
        UiFontData* record = UiFontData::DefaultFontSettings();
        record->m_PointSize = c.size;
        record->m_AutoSizeMin = c.minimum;
        record->m_AutoSizeMax = c.maximum;
        record->OnAfterDeserialize();
        EXPECT_EQ(c.clampedSize, record->m_PointSize) << c.size;
        EXPECT_EQ(c.clampedMinimum, record->m_AutoSizeMin) << c.size;
        EXPECT_EQ(c.clampedMaximum, record->m_AutoSizeMax) << c.size;
    }
}

// Data written before the fields were renamed: the older names load, and the sizes are clamped.
TEST_F(UiFontDataTest, DataStoredUnderTheOlderNamesLoads)
{
    UiFontData* stored = UiFontData::DefaultFontSettings();
    stored->m_PointSize = 500;
    stored->m_AutoSizeMin = 400;
    stored->m_AutoSizeMax = 20;
    stored->m_FaceStyle = 2;
    stored->m_TextAlign = 4;
    stored->m_Markup = false;
    ManagedFieldsValue written = MakeManagedFieldsValue(stored);
    // The bytes are written once under the present names. They hold values without names, so
    // renaming nodes in the type tree alone is enough to make them look like older data.
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(written);
    TypeTree tree;
    BuildTypeTree(written, tree);
    const char* const renames[][2] = { { "m_PointSize", "fontSize" }, { "m_FaceStyle", "fontStyle" }, { "m_TextAlign", "alignment" },
        { "m_Markup", "richText" } };
    for (const auto& rename : renames)
    {
        TypeTreeIterator node = FindTypeTreeNode(tree, rename[0]);
        // A null node would mean the field is no longer stored under its present name, and the
        // rename would then test nothing.
        ASSERT_FALSE(node.IsNull()) << rename[0];
        tree.SetName(node, rename[1]);
    }

    // Starting from an all-zero record means that the non-zero values expected below must come
    // from the stored bytes, including m_LineGap, which keeps its present name.
    UiFontData* loaded = OrvaneNew<UiFontData>();
    loaded->ctor();
    ManagedFieldsValue target = MakeManagedFieldsValue(loaded);
    ASSERT_TRUE(ReadConvertingBytes(target, bytes, tree));
    // The reader is called directly here, so the callback that clamps has to be called by hand:
    // 500, 400 and 20 all become 300.
    loaded->OnAfterDeserialize();
    EXPECT_EQ(300, loaded->m_PointSize);
    EXPECT_EQ(300, loaded->m_AutoSizeMin);
    EXPECT_EQ(300, loaded->m_AutoSizeMax);
    EXPECT_EQ(2, loaded->m_FaceStyle);
    EXPECT_EQ(4, loaded->m_TextAlign);
    EXPECT_FALSE(loaded->m_Markup);
    EXPECT_EQ(1.0f, loaded->m_LineGap);
}
}
