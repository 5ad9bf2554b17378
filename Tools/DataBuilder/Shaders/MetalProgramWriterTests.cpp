/*
 * Checks the Metal program writer by reading its results back through the engine's own blob
 * reader. The first two tests call MakeMetalProgramEntries directly, one for the contents of good
 * entries and one for the errors of refused sources. The other two go through
 * FillBuiltinShaderSource, which yields both the parsed shader record and the platform blobs, and
 * compare these with each other or with the registered software stages. Programs read back from a
 * blob are released by the test that asked for them.
 */
#include "Tools/DataBuilder/Shaders/MetalProgramWriter.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Platform/Metal/MTLSoftwareStages.h"
#include "Platform/Metal/Stages/MTLGameStages.h"
#include "Runtime/GfxDevice/metal/Resources/GpuProgramMetal.h"
#include "Runtime/Shaders/GpuPrograms/ShaderProgramBlob.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Tools/DataBuilder/Shaders/BuiltinShaderWriter.h"

namespace
{
// The FGlobals_Type members force padding: _Color cannot follow _Level directly, and _Tint leaves
// 8 unused bytes before the matrix. _MainTex has different texture and sampler indices, 2 and 3,
// so swapping them would show. With TINTED or SHADED the fragment stage is tintedFragment,
// otherwise plainFragment, which takes no arguments.
const char kSource[] = R"(#include <metal_stdlib>
using namespace metal;
struct VGlobals_Type
{
    float4x4 vorel_ObjectToWorld;
    float4x4 vorel_MatrixVP;
};
struct FGlobals_Type
{
    float _Level;
    float4 _Color;
#ifdef TINTED
    float2 _Tint;
#endif
    float4x4 vorel_WorldToLight;
    float4 _Splits[2];
};
struct In { float4 POSITION0 [[attribute(0)]]; float2 TEXCOORD0 [[attribute(4)]]; };
struct Out { float4 position [[position]]; float2 uv; };
vertex Out testVertex(constant VGlobals_Type& VGlobals [[buffer(0)]], In input [[stage_in]]) { Out o; return o; }
#if defined(TINTED) || defined(SHADED)
fragment float4 tintedFragment(constant FGlobals_Type& FGlobals [[buffer(1)]], Out input [[stage_in]], texture2d<float> _MainTex [[texture(2)]],
    sampler sampler_MainTex [[sampler(3)]], texturecube<float> _Cube [[texture(0)]], sampler sampler_Cube [[sampler(0)]]) { return float4(1.0); }
#else
fragment float4 plainFragment() { return float4(0.0); }
#endif
)";

// The sub-program record the engine reads back from an entry.
SerializedSubProgram* ReadBack(const ShaderBlobEntry& entry)
{
    // The serialised bytes live only for this call. The caller owns the returned program and frees
    // it with DeleteObjectWithLabel.
    const std::vector<uint8_t> bytes = WriteShaderBlobEntry(entry);
    return ReadSubProgramFromBlob(bytes.data(), bytes.data() + bytes.size());
}

std::string EntryNameOf(const dynamic_array<uint8_t>& code)
{
    // The name begins right after the 36-byte header and is read up to its terminating zero. Code
    // no longer than the header gives an empty name instead of a read past the end.
    return code.size() > sizeof(MetalProgramHeader) ? std::string(reinterpret_cast<const char*>(code.data()) + 36) : std::string();
}
}

// A variant's vertex entry reads the stage-in members as their vertex channels; its fragment
// entry lays out the constant buffer as Metal does (a float, then 16-byte vectors and matrices,
// arrays of 16-byte elements) and binds textures with their samplers and dimensions, the
// conditional blocks settled by the variant's defines.
TEST(MetalProgramWriter, EntriesCarryTheInputsLayoutAndBindingsTheDeviceReads)
{
    MetalProgramEntries entries;
    std::string error;
    // TINTED is passed twice because the lists do different work: the defines choose the branches
    // of the source, while the keywords are only stored in the entries.
    ASSERT_TRUE(MakeMetalProgramEntries(kSource, { "TINTED" }, { "TINTED" }, entries, error)) << error;

    SerializedSubProgram* vertex = ReadBack(entries.vertex);
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(vertex->m_GpuProgramType, 23);
    EXPECT_EQ(EntryNameOf(vertex->m_ProgramCode), "testVertex");
    // POSITION0 is channel 0 and TEXCOORD0 is channel 4, so the mask is 1 | 16 = 17.
    EXPECT_EQ(vertex->m_Channels.m_SourceMap, (1 << 0) | (1 << 4));
    ASSERT_EQ(vertex->m_Channels.m_Channels.size(), 2u);
    EXPECT_EQ(vertex->m_Channels.m_Channels[1].source, 4);
    // The target comes from the attribute index in the source, here attribute(4), and not from the
    // channel number, which happens to be 4 as well.
    EXPECT_EQ(vertex->m_Channels.m_Channels[1].target, 13 + 4);
    ASSERT_EQ(vertex->m_ConstantBuffers.size(), 1u);
    // Two float4x4 members of 64 bytes each, the second therefore at offset 64.
    EXPECT_EQ(vertex->m_ConstantBuffers[0].m_Size, 128);
    ASSERT_EQ(vertex->m_ConstantBuffers[0].m_MatrixParams.size(), 2u);
    EXPECT_EQ(vertex->m_ConstantBuffers[0].m_MatrixParams[1].m_Name, "vorel_MatrixVP");
    EXPECT_EQ(vertex->m_ConstantBuffers[0].m_MatrixParams[1].m_Index, 64);
    DeleteObjectWithLabel(vertex, kMemShader);

    SerializedSubProgram* fragment = ReadBack(entries.fragment);
    ASSERT_NE(fragment, nullptr);
    EXPECT_EQ(fragment->m_GpuProgramType, 24);
    EXPECT_EQ(EntryNameOf(fragment->m_ProgramCode), "tintedFragment");
    EXPECT_TRUE(fragment->m_KeywordSet.IsEnabled(ShaderKeyword::Create("TINTED")));
    // sizeof counts the terminating zero too, 14 + 1 = 15, so this starts at byte 51, the first
    // byte of the source.
    const std::string code(fragment->m_ProgramCode.begin() + 36 + sizeof("tintedFragment"), fragment->m_ProgramCode.end());
    EXPECT_EQ(code.compare(0, 17, "#define TINTED 1\n"), 0) << code;
    // The #else branch was blanked before the text was stored, so the unused function is not in
    // the blob at all.
    EXPECT_EQ(code.find("plainFragment"), std::string::npos);
    ASSERT_EQ(fragment->m_ConstantBuffers.size(), 1u);
    const SerializedSubProgram::ConstantBuffer& globals = fragment->m_ConstantBuffers[0];
    EXPECT_EQ(globals.m_Name, "FGlobals");
    // _Level ends at 4, _Color fills 16 to 32, _Tint 32 to 40, the matrix 48 to 112 and the two
    // _Splits 112 to 144, which is already a multiple of 16.
    EXPECT_EQ(globals.m_Size, 144);
    // Vectors and matrices are read back into separate lists, so the matrix at 48 is missing here
    // and shows only as the gap between _Tint and _Splits.
    const struct { const char* name; int32_t offset; int32_t columns; int32_t arraySize; } vectors[] = {
        { "_Level", 0, 1, 0 }, { "_Color", 16, 4, 0 }, { "_Tint", 32, 2, 0 }, { "_Splits", 112, 4, 2 } };
    ASSERT_EQ(globals.m_VectorParams.size(), std::size(vectors));
    for (size_t index = 0; index < std::size(vectors); ++index)
    {
        EXPECT_EQ(globals.m_VectorParams[index].m_Name, vectors[index].name);
        EXPECT_EQ(globals.m_VectorParams[index].m_Index, vectors[index].offset) << vectors[index].name;
        EXPECT_EQ(globals.m_VectorParams[index].m_Dim, vectors[index].columns) << vectors[index].name;
        EXPECT_EQ(globals.m_VectorParams[index].m_ArraySize, vectors[index].arraySize) << vectors[index].name;
    }
    ASSERT_EQ(globals.m_MatrixParams.size(), 1u);
    EXPECT_EQ(globals.m_MatrixParams[0].m_Index, 48);
    ASSERT_EQ(fragment->m_ConstantBufferBindings.size(), 1u);
    EXPECT_EQ(fragment->m_ConstantBufferBindings[0].m_Index, 1);
    // Four arguments, but two entries: each sampler is folded into the texture it is named after.
    ASSERT_EQ(fragment->m_TextureParams.size(), 2u);
    EXPECT_EQ(fragment->m_TextureParams[0].m_Name, "_MainTex");
    EXPECT_EQ(fragment->m_TextureParams[0].m_Index, 2);
    EXPECT_EQ(fragment->m_TextureParams[0].m_SamplerIndex, 3);
    // The dimension has come back out of the binding's flags: 4 was stored for the 2D texture and
    // 8 for the cube, which read back as 2 and 4.
    EXPECT_EQ(fragment->m_TextureParams[0].m_Dim, 2);
    EXPECT_EQ(fragment->m_TextureParams[1].m_Dim, 4);
    DeleteObjectWithLabel(fragment, kMemShader);

    // With nothing defined, the #else branch supplies the fragment function. Only the code is
    // looked at, since that is what a second call on the same entries replaces.
    ASSERT_TRUE(MakeMetalProgramEntries(kSource, {}, {}, entries, error)) << error;
    EXPECT_NE(std::string(entries.fragment.code.begin(), entries.fragment.code.end()).find("plainFragment"), std::string::npos);
}

// Sources the device's program set-up could not read are refused with the cause.
TEST(MetalProgramWriter, SourcesBreakingTheRulesAreRefused)
{
    // Each source breaks one rule at a different step: the last two fail in Preprocess, the first
    // two in the search for the stage functions, and the others while a stage is filled. The
    // second also lacks a fragment function, but the vertex error comes first and is the one
    // reported.
    const struct
    {
        const char* source;
        const char* cause;
    } cases[] = {
        { "fragment float4 f() { return float4(0.0); }\n", "no vertex function" },
        { "vertex float4 a() { return float4(0.0); }\nvertex float4 b() { return float4(0.0); }\n", "more than one vertex function (a, b)" },
        { "struct I { float4 WHERE [[attribute(0)]]; };\nvertex float4 v(I i [[stage_in]]) { return float4(0.0); }\nfragment float4 f() { return float4(0.0); }\n",
            "v: the vertex input WHERE names no vertex channel" },
        { "vertex float4 v() { return float4(0.0); }\nfragment float4 f(texture2d<float> _T [[texture(0)]]) { return float4(0.0); }\n",
            "f: the texture _T has no sampler sampler_T" },
        { "vertex float4 v(constant G_Type& G [[buffer(0)]]) { return float4(0.0); }\nfragment float4 f() { return float4(0.0); }\n",
            "v: no struct G_Type for the constant buffer G" },
        { "#ifdef A\nvertex float4 v() { return float4(0.0); }\nfragment float4 f() { return float4(0.0); }\n", "unterminated conditional directive" },
        { "#endif\n", "#endif without #if" },
    };
    for (const auto& test : cases)
    {
        MetalProgramEntries entries;
        std::string error;
        EXPECT_FALSE(MakeMetalProgramEntries(test.source, {}, {}, entries, error)) << test.source;
        // Looks for the cause as a part of the message, so a prefix such as "program_source:1:
        // error: " need not be spelled out in the table.
        EXPECT_NE(error.find(test.cause), std::string::npos) << error;
    }
}

// A pass with a Metal twin stores, beside each OpenGL ES variant, a vertex and a fragment
// sub-program in the Metal platform's blob; the variants' keywords match.
TEST(MetalProgramWriter, BuiltinShaderStoresTheMetalTwinOfEachVariant)
{
    BuiltinShaderDescription description;
    description.localID = 20002;
    description.name = "Test/Twin";
    BuiltinShaderPass pass { "FORWARDBASE", "#ifdef VERTEX\n#endif\n" };
    pass.keywords = { "TINTED" };
    // Setting this is what gives the pass its Metal sub-programs, and so the second platform
    // checked below.
    pass.metalProgram = kSource;
    description.passes = { pass };
    SerializedShader parsed;
    ShaderSource source;
    FillBuiltinShaderSource(description, parsed, source);

    ASSERT_EQ(source.platforms.size(), 2u);
    EXPECT_EQ(source.platforms[1].platform, 14u);
    // GetProgramBlobEntry is given a dynamic_array here, so the platform's bytes are copied into
    // one first.
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    for (uint8_t byte : source.platforms[1].blob)
        blob.push_back(byte);
    const SerializedPass& stored = parsed.m_SubShaders[0].m_Passes[0];
    // Slot 1 holds the vertex programs and slot 2 the fragment programs.
    for (int slot : { 1, 2 })
    {
        const dynamic_array<SerializedSubProgram>& programs = stored.m_Programs[slot].m_SubPrograms;
        // One keyword makes two variants, and each is stored for two platforms. The Metal ones
        // come second, at positions 2 and 3.
        ASSERT_EQ(programs.size(), 4u);
        for (size_t variant = 0; variant < 2; ++variant)
        {
            const SerializedSubProgram& metal = programs[2 + variant];
            EXPECT_EQ(metal.m_GpuProgramType, slot == 1 ? 23 : 24);
            // Blob entries go variant by variant, vertex before fragment: the fragment program of
            // variant 1 is entry 1 * 2 + 1 = 3.
            EXPECT_EQ(metal.m_BlobIndex, variant * 2 + (slot == 1 ? 0 : 1));
            EXPECT_EQ(metal.m_KeywordSet.IsEnabled(ShaderKeyword::Create("TINTED")), variant == 1);
            const uint8_t* data = nullptr;
            uint32_t size = 0;
            ASSERT_TRUE(GetProgramBlobEntry(blob, metal.m_BlobIndex, data, size));
            // The type is stored both in the parsed record and in the blob entry itself, and the
            // two must agree.
            EXPECT_EQ(GetBlobEntryProgramType(data, data + size), metal.m_GpuProgramType);
        }
    }
}

// Every entry function of every variant of the game's Metal programs has a stage of the stand-in's
// GPU, so the player under "-metal" draws all that it is given.
TEST(MetalProgramWriter, EveryEntryFunctionOfTheGamesShadersHasASoftwareStage)
{
    std::vector<BuiltinShaderDescription> shaders;
    std::string error;
    ASSERT_TRUE(ReadBuiltinShaderList(std::string(VOREL_CONTENT_FOLDER) + "/Shaders", "BuiltinShaders.txt", shaders, error)) << error;
    // The stages have to be registered before FindVertex and FindFragment are asked for them
    // below.
    MTLRegisterGameStages();
    size_t entries = 0;
    for (const BuiltinShaderDescription& description : shaders)
    {
        SerializedShader parsed;
        ShaderSource source;
        FillBuiltinShaderSource(description, parsed, source);
        // Stops the test when a listed shader has no Metal twin, since platforms[1] is read next.
        ASSERT_EQ(source.platforms.size(), 2u) << description.name;
        dynamic_array<uint8_t> blob(kMemTempAlloc);
        for (uint8_t byte : source.platforms[1].blob)
            blob.push_back(byte);
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        // The blob is walked until no entry has the index. The index starts again for each shader,
        // while entries counts across all of them.
        for (uint32_t index = 0; GetProgramBlobEntry(blob, index, data, size); ++index, ++entries)
        {
            SerializedSubProgram* program = ReadSubProgramFromBlob(data, data + size);
            ASSERT_NE(program, nullptr) << description.name;
            const std::string name = EntryNameOf(program->m_ProgramCode);
            const bool found = program->m_GpuProgramType == 23 ? MTLSoftwareStages::FindVertex(name) != nullptr : MTLSoftwareStages::FindFragment(name) != nullptr;
            // An expectation rather than an assertion, so one run names all the functions without
            // a stage.
            EXPECT_TRUE(found) << description.name << ": " << name;
            DeleteObjectWithLabel(program, kMemShader);
        }
    }
    // Guards against an empty pass: with no shaders or no blob entries the loops above would check
    // nothing and still succeed.
    EXPECT_GT(entries, 100u);
}
