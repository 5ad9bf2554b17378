/*
 * Checks the fixed ids of the built-in tags and light modes, and how new tags are numbered, spelt
 * and named; the tests expect the built-in tags to be interned already.
 */
#include <gtest/gtest.h>

#include "Runtime/Shaders/ShaderTagID.h"

TEST(ShaderTagID, BuiltinTagsAndLightModesHaveFixedIds)
{
    struct Case
    {
        const char* text;
        int32_t id;
    };
    // "FORWARDBASE" directly follows "ALWAYS" at 19, because the three vertex modes between them
    // reuse built-in tags.
    const Case cases[] = {
        { "", 0 }, { "<invalid>", 0 }, { "LIGHTMODE", 1 }, { "SHADOWCASTER", 2 }, { "Vertex", 4 }, { "VERTEX", 4 },
        { "vertex", 4 }, { "true", 7 }, { "RenderType", 14 }, { "RENDERTYPE", 14 }, { "RenderPipeline", 17 },
        { "ALWAYS", 18 }, { "FORWARDBASE", 19 }, { "ForwardAdd", 20 }, { "DEFERRED", 23 }, { "SRPDEFAULTUNLIT", 27 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShaderTagID::Intern(c.text).id, c.id) << c.text;
    EXPECT_EQ(ShaderTag::LIGHTMODE.id, 1);
    EXPECT_EQ(ShaderTag::RenderPipeline.id, 17);
    EXPECT_EQ(GetShaderLightModeTag(kShaderLightModeVertex).id, 4);
    EXPECT_EQ(GetShaderLightModeTag(kShaderLightModeShadowCaster).id, 2);
    EXPECT_EQ(GetShaderLightModeTag(kShaderLightModeSRPDefaultUnlit).id, 27);
    // The count, 15, is the first mode out of range.
    EXPECT_EQ(GetShaderLightModeTag(kShaderLightModeCount).id, 0);
}

TEST(ShaderTagID, NewTagsKeepTheirFirstSpellingAndUnknownIdsHaveAPlaceholderName)
{
    const ShaderTagID first = ShaderTagID::Intern("OpaqueCutoutTagTest");
    // 27 is the last id taken at start-up.
    EXPECT_GT(first.id, 27);
    EXPECT_EQ(ShaderTagID::Intern("OPAQUECUTOUTTAGTEST"), first);
    const ShaderTagID next = ShaderTagID::Intern("AnotherTagTest");
    // Ids are handed out in sequence, so this holds only if nothing else interns a tag between the
    // two calls.
    EXPECT_EQ(next.id, first.id + 1);
    EXPECT_STREQ(ShaderTagID::GetName(first).c_str(), "OpaqueCutoutTagTest");
    EXPECT_STREQ(ShaderTagID::GetName(ShaderTag::Vertex).c_str(), "Vertex");
    EXPECT_STREQ(ShaderTagID::GetName(ShaderTagID()).c_str(), "");
    // Covers an id far beyond the table and, below, a negative one.
    EXPECT_STREQ(ShaderTagID::GetName(ShaderTagID { 1 << 20 }).c_str(), "<unknown tag>");
    EXPECT_STREQ(ShaderTagID::GetName(ShaderTagID { -3 }).c_str(), "<unknown tag>");
}
