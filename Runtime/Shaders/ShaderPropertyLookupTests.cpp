/*
 * Checks which source wins when a shader value or texture is looked up, and how a texture becomes
 * a binding. A fixture fills a local sheet, a global sheet and a built-in block with values that
 * differ, so the value read tells where it came from. Tables of cases then run through the lookup
 * functions, and the last test checks the ids, flags and console messages of BuildTextureParam.
 */
#include "Runtime/Shaders/ShaderPropertyLookup.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Testing/ConsoleCapture.h"

namespace
{
// Turns a name into its property id, so the tables can be written with names.
int32_t Id(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// "_Both" starts with 1 in the local sheet and 5 in the global one, so the first float is enough
// to tell them apart.
struct Sheets
{
    Sheets()
    {
        // Must come before the built-in vector is set below, or it would wipe it.
        builtins.Reset();
        const float near[4] = { 1, 2, 3, 4 };
        const float far[4] = { 5, 6, 7, 8 };
        local.SetVector(Id("_Both"), near, 0);
        global.SetVector(Id("_Both"), far, 0);
        global.SetVector(Id("_GlobalOnly"), far, 0);
        local.SetFloat(Id("_Scalar"), 9.0f, 0);
        global.SetBuffer(Id("_Handle"), 31, 0);
        // Slot 10 is read under two names in the tests: glstate_light2_position by value and
        // vorel_LightPosition2 by offset.
        builtins.vectors[10] = Vector4f(10, 11, 12, 13);
    }

    ShaderPropertySheet local, global;
    BuiltinShaderParamValues builtins;
};
}

TEST(ShaderPropertyLookup, ValuesComeFromLocalThenGlobalThenDefaults)
{
    Sheets sheets;
    struct Case
    {
        ShaderPropertyKind kind;
        int32_t nameId;
        ShaderValueSource source;
        float first;
        int32_t count;
    };
    // Lookup goes by name and kind together, so "_Scalar" is found as a float but not as a vector.
    // Counts of 8 and 4 are the array sizes of built-in names; the other cases hold one element.
    const Case cases[] = {
        { kShaderPropertyVector, Id("_Both"), kShaderValueFromLocal, 1, 1 },
        { kShaderPropertyVector, Id("_GlobalOnly"), kShaderValueFromGlobal, 5, 1 },
        { kShaderPropertyVector, Id("_Scalar"), kShaderValueDefault, 0, 1 },        // held as a float only
        { kShaderPropertyFloat, Id("_Scalar"), kShaderValueFromLocal, 9, 1 },
        { kShaderPropertyVector, Id("glstate_light2_position"), kShaderValueFromBuiltin, 10, 1 },
        { kShaderPropertyVector, Id("vorel_LightColor"), kShaderValueFromBuiltin, 0, 8 },
        { kShaderPropertyMatrix, Id("vorel_WorldToShadow"), kShaderValueFromBuiltin, 0, 4 },
        { kShaderPropertyMatrix, -1, kShaderValueDefault, 0, 1 },
        { kShaderPropertyFloat, Id("_Nowhere"), kShaderValueDefault, 0, 1 },
    };
    for (const Case& c : cases)
    {
        const ShaderValueRef found = FindPropertyValue(c.kind, &sheets.local, &sheets.global, sheets.builtins, c.nameId);
        // Starts at -1, which no case expects, so that a value of 0 must really have been read.
        float first = -1;
        // Floats, vectors and matrices all begin with a float, so one copy serves the three kinds.
        memcpy(&first, found.data, sizeof(first));
        EXPECT_EQ(found.source, c.source) << FastPropertyName::GetName(c.nameId);
        EXPECT_EQ(first, c.first) << FastPropertyName::GetName(c.nameId);
        EXPECT_EQ(found.count, c.count) << FastPropertyName::GetName(c.nameId);
        if (c.source == kShaderValueDefault)
        {
            // The marker tells a later replay to look the name up again, as there is no stored
            // place to read.
            EXPECT_EQ(found.sourceOffset, kShaderValueNotInSheet);
        }
    }

    // Built-in ids never need the sheets.
    EXPECT_EQ(FindPropertyValue(kShaderPropertyVector, nullptr, nullptr, sheets.builtins, Id("vorel_LightPosition2")).sourceOffset, 10u);
    // The local sheet has no "_Handle", so the search must go on to the global one and report the
    // offset within that sheet's buffer.
    const ShaderValueRef handle = FindPropertyValue(kShaderPropertyBuffer, &sheets.local, &sheets.global, sheets.builtins, Id("_Handle"));
    EXPECT_EQ(handle.source, kShaderValueFromGlobal);
    EXPECT_EQ(handle.sourceOffset, sheets.global.GetValueOffset(sheets.global.FindPropertyIndex(Id("_Handle"), kShaderPropertyBuffer)));
}

TEST(ShaderPropertyLookup, TexturesMustSuitTheDimension)
{
    Sheets sheets;
    // One name with dimension 3 locally and 2 globally: asking for 2 must pass over the local
    // texture and reach the global one.
    sheets.local.SetTextureHandle(Id("_Tex"), TextureID{ 20 }, 3, 0);
    sheets.global.SetTextureHandle(Id("_Tex"), TextureID{ 21 }, 2, 0);
    // Slot 1 is the one "black" names. Word 0 is the texture id and word 1 the dimension, as
    // ToShaderTextureRecord reads them.
    sheets.builtins.textures[1].words[0] = 5;
    sheets.builtins.textures[1].words[1] = 2;
    // Set by no one: the shader's declared default stands in.
    const ShaderTextureDefault blackDefault { "black", 2 };
    sheets.local.AddTextureProperty(ShaderTexturePropertyName(Id("_Unset")), &blackDefault);
    // Without a default name there is no built-in texture to stand in, so "_Plain" must end at the
    // default record.
    const ShaderTextureDefault noDefault { nullptr, 2 };
    sheets.local.AddTextureProperty(ShaderTexturePropertyName(Id("_Plain")), &noDefault);
    struct Case
    {
        int32_t nameId;
        int32_t dimension;
        ShaderValueSource source;
        int32_t textureID;
    };
    // For "_Tex", dimension 1 takes the first texture found, the local 20, while 4 suits neither
    // sheet and gives the default with id 0. "_Unset" reaches texture 5 through its default
    // "black", and so reports the built-in source.
    const Case cases[] = {
        { Id("_Tex"), 3, kShaderValueFromLocal, 20 },
        { Id("_Tex"), 2, kShaderValueFromGlobal, 21 },
        { Id("_Tex"), 1, kShaderValueFromLocal, 20 },
        { Id("_Tex"), 4, kShaderValueDefault, 0 },
        { Id("black"), 2, kShaderValueFromBuiltin, 5 },
        { Id("black"), 4, kShaderValueDefault, 0 },
        { Id("white"), 2, kShaderValueDefault, 0 },     // no texture of that dimension yet
        { Id("_Unset"), 2, kShaderValueFromBuiltin, 5 },
        { Id("_Unset"), 4, kShaderValueDefault, 0 },
        { Id("_Plain"), 2, kShaderValueDefault, 0 },
    };
    for (const Case& c : cases)
    {
        const ShaderTextureRef found = FindTextureForBinding(&sheets.local, &sheets.global, sheets.builtins, c.nameId, c.dimension);
        EXPECT_EQ(found.source, c.source) << FastPropertyName::GetName(c.nameId) << " " << c.dimension;
        EXPECT_EQ(found.record.textureID, c.textureID) << FastPropertyName::GetName(c.nameId) << " " << c.dimension;
    }
}

TEST(ShaderPropertyLookup, BindingRefusesAMultisampleMismatch)
{
    ShaderTextureRecord texture;
    texture.textureID = 12;
    texture.dimension = 2;
    struct Case
    {
        bool textureMultiSampled;
        bool samplerMultiSampled;
        uint32_t boundID;
        uint8_t flag;
        const char* message;
    };
    // In the refused cases the bound id is 0, while the flag still follows the texture: 1 when the
    // texture is multisampled, 0 when just the sampler is.
    const Case cases[] = {
        { false, false, 12, 0, nullptr },
        { true, true, 12, 1, nullptr },
        { true, false, 0, 1, "A multisampled texture being bound to a non-multisampled sampler." },
        { false, true, 0, 0, "A non-multisampled texture being bound to a multisampled sampler." },
    };
    for (const Case& c : cases)
    {
        texture.multiSampled = c.textureMultiSampled ? 1 : 0;
        // Made anew for each case, so a message from an earlier case cannot satisfy or spoil this
        // one.
        ConsoleCapture console;
        const GfxTextureParam binding = BuildTextureParam(texture, 3, 4, c.samplerMultiSampled);
        EXPECT_EQ(binding.textureIndex, 3);
        EXPECT_EQ(binding.samplerIndex, 4);
        EXPECT_EQ(binding.textureID.m_ID, c.boundID);
        EXPECT_EQ(binding.multiSampled, c.flag);
        // A matching pair must also stay silent, which is why the console is compared with empty
        // text.
        if (c.message != nullptr)
            EXPECT_TRUE(console.Contains(c.message)) << c.message;
        else
            EXPECT_EQ(console.Text(), "");
    }
}
