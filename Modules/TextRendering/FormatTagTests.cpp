#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Modules/TextRendering/FormatTag.h"

namespace
{
dynamic_array<FormatTag> Parse(const std::u16string& text)
{
    dynamic_array<FormatTag> tags;
    ParseRichText(text.data(), static_cast<int32_t>(text.size()), tags);
    return tags;
}
}

TEST(FormatTag, ParsesNestedTagsIntoRecords)
{
    struct Case
    {
        std::u16string text;
        std::vector<std::array<int32_t, 3> > records;  // start, length, flags
    };
    const Case cases[] = {
        { u"<b>bold</b>", { { 0, 3, 0x1 }, { 7, 4, 0x8001 } } },
        { u"<B>x</b>", { { 0, 3, 0x1 }, { 4, 4, 0x8001 } } },
        { u"a<i><size=20>x</size></i>", { { 1, 3, 0x2 }, { 4, 9, 0x8 }, { 14, 7, 0x8008 }, { 21, 4, 0x8002 } } },
        { u"<bold>", {} },
        { u"<b>x</i>", {} },
        { u"<x=1>", {} },
        { u"<color=red", {} },
        { u"<quad size=2>x</quad>", {} },
        { u"no tags < at all >", {} },
    };
    for (const Case& c : cases)
    {
        const dynamic_array<FormatTag> tags = Parse(c.text);
        ASSERT_EQ(c.records.size(), tags.size()) << std::string(c.text.begin(), c.text.end());
        for (size_t i = 0; i < tags.size(); ++i)
        {
            EXPECT_EQ(c.records[i][0], tags[i].start);
            EXPECT_EQ(c.records[i][1], tags[i].length);
            EXPECT_EQ(c.records[i][2], tags[i].flags);
        }
    }
}

TEST(FormatTag, ReadsColourSizeAndMaterialValues)
{
    dynamic_array<FormatTag> tags = Parse(u"<color=#ff000080>x</color><color=\"nonsense\">y</color><size=14>z</size><material=3>w</material>");
    ASSERT_EQ(8u, tags.size());
    EXPECT_EQ(255, tags[0].color.r);
    EXPECT_EQ(0, tags[0].color.g);
    EXPECT_EQ(0, tags[0].color.b);
    EXPECT_EQ(128, tags[0].color.a);
    EXPECT_EQ(255, tags[2].color.g) << "an unreadable colour is white";
    EXPECT_EQ(14, tags[4].size);
    EXPECT_EQ(3, tags[6].material);
}

TEST(FormatTag, QuadGivesAttributesAndAZeroLengthClosingRecord)
{
    const std::u16string text = u"<quad material=1 size=20 x=0.5 y=0 width=0.5 height=1>";
    dynamic_array<FormatTag> tags = Parse(text);
    ASSERT_EQ(2u, tags.size());
    EXPECT_EQ(0x38, tags[0].flags);
    EXPECT_EQ(static_cast<int32_t>(text.size()), tags[0].length);
    EXPECT_EQ(1, tags[0].material);
    EXPECT_EQ(20, tags[0].size);
    EXPECT_FLOAT_EQ(0.5f, tags[0].x);
    EXPECT_FLOAT_EQ(0.5f, tags[0].width);
    EXPECT_FLOAT_EQ(1.0f, tags[0].height);
    EXPECT_EQ(0, tags[1].start);
    EXPECT_EQ(0, tags[1].length);
    EXPECT_EQ(0x8038, tags[1].flags);
}

TEST(FormatTag, ApplyingPushesChangedCopiesAndClosingPops)
{
    dynamic_array<FormatState> stack;
    stack.push_back(FormatState { 0, PackedColorRGBA(1, 2, 3, 4), 12, 0 });
    dynamic_array<FormatTag> tags = Parse(u"<b><size=30>x</size></b>");
    ApplyFormatTag(tags[0], stack);
    ApplyFormatTag(tags[1], stack);
    ASSERT_EQ(3u, stack.size());
    EXPECT_EQ(1u, stack.back().style);
    EXPECT_EQ(30, stack.back().size);
    EXPECT_EQ(3, stack.back().color.b);
    ApplyFormatTag(tags[2], stack);
    ApplyFormatTag(tags[3], stack);
    ApplyFormatTag(tags[3], stack);
    ASSERT_EQ(1u, stack.size()) << "the first entry is never popped";
    EXPECT_EQ(12, stack.back().size);
}
