/*
 * Tests that built-in shader lists, primitive meshes and scene texts turn into the expected stored
 * objects, and that malformed input is refused with a message. The shader tests write a list and
 * its program files to a temporary folder, read them into descriptions, fill a SerializedShader
 * and a ShaderSource from one, then look up blob entries by the indices the sub-programs name. The
 * mesh test checks winding and normals straight from the vertex and index bytes. The scene tests
 * run through the SceneTextTest fixture: Read parses a text, after which Objects gives the results
 * by type and m_Error holds the refusal.
 */
#include "Tools/DataBuilder/Builtin/BuiltinContentWriter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/SerializedData/SerializedFile.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GpuPrograms/ShaderProgramBlob.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderTagID.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/Builtin/PrimitiveMeshWriter.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"
#include "Tools/DataBuilder/Scenes/SceneTextTestFixture.h"
#include "Tools/DataBuilder/Shaders/ShaderWriter.h"

namespace
{
// One text serves both stages: VERTEX or FRAGMENT selects the part that is compiled, which is why
// a pass needs only one OpenGL ES program.
const char* const kProgram = "#ifdef VERTEX\nvoid main() {}\n#endif\n#ifdef FRAGMENT\nvoid main() {}\n#endif\n";
// The program's Metal twin, which every pass of a shader list needs.
const char* const kMetalProgram = "vertex float4 litVertex() { return float4(0.0); }\nfragment float4 litFragment() { return float4(1.0); }\n";

// A shader list with its program file in a temporary folder.
struct ShaderListFolder
{
    // Nothing is parsed here. The files are only written, so a test may still replace Lit.glsl
    // through the folder member before it calls Read or StoreOnlyShader.
    explicit ShaderListFolder(const std::string& list)
    {
        folder.WriteFile("Lit.glsl", kProgram);
        folder.WriteFile("Lit.metal", kMetalProgram);
        folder.WriteFile("List.txt", list);
    }
    // Reads the files as they are at the time of the call. On failure it returns false and leaves
    // the reason in error.
    bool Read(std::vector<BuiltinShaderDescription>& shaders, std::string& error) const
    {
        return ReadBuiltinShaderList(folder.Path(), "List.txt", shaders, error);
    }
    // The stored form of the list's one shader.
    testing::AssertionResult StoreOnlyShader(SerializedShader& parsed, ShaderSource& source) const
    {
        // Goes through Read and FillBuiltinShaderSource, so a test that starts from list text
        // covers both steps. A failure comes back as an AssertionResult, which lets ASSERT_TRUE
        // print the reader's own message.
        std::vector<BuiltinShaderDescription> shaders;
        std::string error;
        if (!Read(shaders, error))
            return testing::AssertionFailure() << error;
        // Guards the index below: an empty list, or one with a second shader, is reported by its
        // count instead of being stored.
        if (shaders.size() != 1)
            return testing::AssertionFailure() << shaders.size() << " shaders";
        FillBuiltinShaderSource(shaders[0], parsed, source);
        return testing::AssertionSuccess();
    }

    // Open to the tests, which add or overwrite program files in it after construction.
    TemporaryFolder folder;
};

// Reads three floats from any vertex attribute, not just the position: the byte offset chooses it.
// Vertex 2 at offset 12 starts at 2 * stride + 12. The caller must pass a vertex below the vertex
// count and an offset that leaves 12 bytes, as neither is checked.
Vector3f PositionOf(const Mesh& mesh, uint32_t vertex, int32_t byteOffset)
{
    const SharedMeshData& data = mesh.GetSharedData();
    // The cast makes the product at least size_t wide, so a large vertex number cannot wrap in 32
    // bits.
    const uint8_t* bytes = data.vertexData.GetDataPtr() + size_t(vertex) * data.vertexData.stride + byteOffset;
    float values[3];
    // Copying the bytes avoids relying on the alignment of the vertex data, which a cast to a
    // float pointer would need.
    std::memcpy(values, bytes, sizeof(values));
    return Vector3f(values[0], values[1], values[2]);
}
}

// Covers a whole well-formed list: a comment line and a blank line are passed over, and each
// shader line starts a new description that takes the lines after it, up to the next shader line.
TEST(BuiltinShaderList, ReadsShadersWithTheirPassesAndPrograms)
{
    ShaderListFolder list("# comment\nshader 20002 Test/Lit\nproperty _Color 1 0.5 0 1\ntexture _MainTex white\ntag Queue Transparent+1\n"
                          "pass FORWARDBASE Lit.glsl ztest 4 zwrite 1 cull 2\npass FORWARDADD Lit.glsl zwrite 0 blend 1 1\n\nshader 17 Test/Error\npass - Lit.glsl\n");
    std::vector<BuiltinShaderDescription> shaders;
    std::string error;
    // Fatal checks come before the indexing, since a short result would otherwise be read out of
    // range.
    ASSERT_TRUE(list.Read(shaders, error)) << error;
    ASSERT_EQ(shaders.size(), 2u);
    EXPECT_EQ(shaders[0].localID, 20002);
    EXPECT_EQ(shaders[0].name, "Test/Lit");
    ASSERT_EQ(shaders[0].properties.size(), 2u);
    // The second of the four numbers "1 0.5 0 1", so the values keep their order from the line.
    EXPECT_EQ(shaders[0].properties[0].value[1], 0.5f);
    EXPECT_EQ(shaders[0].properties[0].type, 0);
    EXPECT_EQ(shaders[0].properties[1].name, "_MainTex");
    EXPECT_EQ(shaders[0].properties[1].type, 4);
    EXPECT_EQ(shaders[0].properties[1].defaultTexture, "white");
    // The tag value is kept as one text; the "+1" is not split off or evaluated by the reader.
    EXPECT_EQ(shaders[0].tags, (std::vector<std::pair<std::string, std::string> > { { "Queue", "Transparent+1" } }));
    EXPECT_TRUE(shaders[1].tags.empty());
    ASSERT_EQ(shaders[0].passes.size(), 2u);
    // Passes keep the order of their lines, so index 1 is the FORWARDADD line with its own zwrite
    // and blend settings.
    EXPECT_EQ(shaders[0].passes[1].lightMode, "FORWARDADD");
    EXPECT_EQ(shaders[0].passes[1].zWrite, 0);
    EXPECT_EQ(shaders[0].passes[1].destinationBlend, 1);
    // The description holds the contents of Lit.glsl, not its file name.
    EXPECT_EQ(shaders[0].passes[0].program, kProgram);
    // A "-" in the light mode's place means none and is stored as an empty string.
    EXPECT_EQ(shaders[1].passes[0].lightMode, "");
}

TEST(BuiltinShaderList, MalformedLinesAreRefusedWithTheirLine)
{
    // Each text has a single reason to be refused. Several sit just past a limit that other tests
    // here accept: stencilcomp takes 8 but not 9, and a stencil mask takes 255 while a stencilref
    // of 256 is refused. Others leave out a value, start a keyword with a digit, or use a word the
    // list does not know.
    const char* const cases[] = {
        "pass - Lit.glsl\n",                        // a pass before any shader
        "shader Test/NoID\n",
        "shader 0 Test/ZeroID\n",
        "shader 5 Test/A\npass - Missing.glsl\n",   // the program cannot be read
        "shader 5 Test/A\npass - Lit.glsl ztest 9\n",
        "shader 5 Test/A\npass - Lit.glsl cull\n",
        "shader 5 Test/A\npass - Lit.glsl colour 1\n",
        "shader 5 Test/A\nproperty _Color 1 1\n",
        "shader 5 Test/A\npass - Lit.glsl colormask 15\n",  // takes a property only
        "shader 5 Test/A\npass - Lit.glsl stencilref\n",
        "shader 5 Test/A\npass - Lit.glsl stencilref 256\n",
        "shader 5 Test/A\npass - Lit.glsl stencilwritemask -1\n",
        "shader 5 Test/A\npass - Lit.glsl stencilcomp 9\n",
        "shader 5 Test/A\npass - Lit.glsl stencilpass 8\n",
        "shader 5 Test/A\npass - Lit.glsl stencilreadmask 1x\n",
        "shader 5 Test/A\nfloat _Value\n",
        "shader 5 Test/A\ntexture _MainTex\n",
        "shader 5 Test/A\nkeyword 1ON\n",
        "shader 5 Test/A\ntexture\n",             // a texture property without its name
        "shader 5 Test/A\ntag Queue\n",           // a tag without its value
        "shader 5 Test/A\npass - Lit.glsl tag ShadowmapFilter\n",   // a pass tag without its value
        "shader 5 Test/A\npass - Lit.glsl define\n",
        "shader 5 Test/A\npass - Lit.glsl keyword 2ON\n",
        "tag Queue Geometry\n",                    // a tag before any shader
        "material Red\n",
    };
    for (const char* text : cases)
    {
        // A new folder for each text, with valid Lit.glsl and Lit.metal files, so that only the
        // list itself or the program it names can cause the refusal.
        ShaderListFolder list(text);
        std::vector<BuiltinShaderDescription> shaders;
        std::string error;
        // The result and the message are both checked, because a caller that gets false has only
        // the message to show.
        EXPECT_FALSE(list.Read(shaders, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

// A pass whose program has no Metal twin, or one that does not build in one of its keyword
// variants, stops the list at the pass's line, naming the cause and the variant's keywords.
TEST(BuiltinShaderList, PassWithoutAWorkingMetalProgramIsRefusedAtItsLine)
{
    // Pairs a Metal text with the part of the message it must produce. The pass is the second line
    // of the list, hence "List.txt:2" in each cause.
    const struct
    {
        const char* metal;  // null: no Metal file
        const char* cause;
    } cases[] = {
        { nullptr, "List.txt:2: the pass's program Bare.glsl has no Metal program Bare.metal" },
        { "vertex float4 onlyVertex() { return float4(0.0); }\n", "List.txt:2: Bare.metal: no fragment function" },
        { "#error not yet\n", "List.txt:2: Bare.metal: program_source:1: error: not yet" },
        { "struct F_Type { float3 a; };\nvertex float4 v() { return float4(0.0); }\nfragment float4 f(constant F_Type& F [[buffer(0)]]) { return float4(0.0); }\n",
            "List.txt:2: Bare.metal: f: the member \"float3 a\" of F_Type" },
        { "vertex float4 v() { return float4(0.0); }\nfragment float4 f(\n#ifdef LIT_ON\ntexture2d<float> map [[texture(0)]]\n#endif\n) { return float4(0.0); }\n",
            "List.txt:2: Bare.metal (LIT_ON): f: the texture map has no sampler samplermap" },
    };
    for (const auto& test : cases)
    {
        // The keyword makes two variants, one without LIT_ON and one with it. The last case
        // declares its texture only under LIT_ON, so the plain variant builds and the message has
        // to name the other in brackets.
        ShaderListFolder list("shader 5 Test/A\npass - Bare.glsl keyword LIT_ON\n");
        list.folder.WriteFile("Bare.glsl", kProgram);
        // A null text leaves Bare.metal out of the folder altogether, which is a different refusal
        // from a file that exists but does not build.
        if (test.metal != nullptr)
            list.folder.WriteFile("Bare.metal", test.metal);
        std::vector<BuiltinShaderDescription> shaders;
        std::string error;
        EXPECT_FALSE(list.Read(shaders, error)) << test.cause;
        // Searches for the cause instead of comparing the whole message, so further text around it
        // does not fail the test.
        EXPECT_NE(error.find(test.cause), std::string::npos) << error;
    }
}

// The stored record holds one pass per description pass, tagged with its light mode, whose two
// stage slots name one blob entry; the OpenGL ES 3 blob entry holds the program text unchanged.
// The sprites' default material comes with the sprite shader, and only with it.
TEST(BuiltinContent, DefaultSpriteMaterialUsesTheSpriteShader)
{
    // Runs the same build with and without the sprite shader. The first list has shaders 20002 and
    // 20110, the second only 20002.
    for (bool withSprites : { true, false })
    {
        TemporaryFolder folder;
        folder.WriteFile("Shaders/Lit.glsl", kProgram);
        folder.WriteFile("Shaders/Lit.metal", kMetalProgram);
        // Make is given the root folder and finds the list and its programs under Shaders, so
        // these names must match what it looks for.
        folder.WriteFile("Shaders/BuiltinShaders.txt", std::string("shader 20002 Test/Lit\npass - Lit.glsl\n") + (withSprites ? "shader 20110 Sprites/Default\npass - Lit.glsl\n" : ""));
        BuiltinContent builtin;
        std::string error;
        ASSERT_TRUE(builtin.Make(folder.Path(), error)) << error;
        const Material* material = nullptr;
        for (const DataFolderObject& entry : builtin.GetObjects())
        {
            // The type is checked before the cast, as the objects are of mixed types. If there
            // were several materials the last would be kept.
            if (entry.object->IsDerivedFrom(&Material::s_TypeRecord))
                material = static_cast<const Material*>(entry.object);
        }
        if (!withSprites)
        {
            EXPECT_EQ(material, nullptr);
            // An instance ID of 0 stands for no material.
            EXPECT_EQ(builtin.GetDefaultSpriteMaterial(), 0);
            continue;
        }
        ASSERT_NE(material, nullptr);
        EXPECT_STREQ(material->GetName(), "Sprites-Default");
        EXPECT_EQ(builtin.GetDefaultSpriteMaterial(), material->GetInstanceID());
        // The material refers to its shader by instance ID, so the expected one is looked up from
        // the built-in resources path and the local ID 20110 that the list gave the sprite shader.
        EXPECT_EQ(material->GetShaderInstanceID(), GetPersistentManager().GetInstanceIDFromPathAndLocalID(kBuiltinResourcesBindingPath, 20110));
    }
}

// Fills the stored form from a description made in code, without a list, and follows each pass
// through its sub-programs to its blob entry and back to the program text.
TEST(BuiltinShaderWriter, StoredShaderCarriesThePassProgramsForOpenGLES3)
{
    BuiltinShaderDescription description;
    description.localID = 20002;
    description.name = "Test/Lit";
    // The two programs differ, so a pass that named the other's blob entry would fail the text
    // comparison. Neither pass has keywords or a Metal program, which gives one sub-program per
    // slot below.
    description.passes = { BuiltinShaderPass { "FORWARDBASE", kProgram }, BuiltinShaderPass { "FORWARDADD", "#ifdef VERTEX\n#endif\n" } };
    description.tags = { { "Queue", "Transparent" } };
    SerializedShader parsed;
    ShaderSource source;
    FillBuiltinShaderSource(description, parsed, source);

    ASSERT_EQ(parsed.m_SubShaders.size(), 1u);
    EXPECT_EQ(parsed.m_SubShaders[0].m_Tags.Find(ShaderTag::QUEUE), ShaderTagID::Intern("Transparent"));
    ASSERT_EQ(parsed.m_SubShaders[0].m_Passes.size(), 2u);
    ASSERT_EQ(source.platforms.size(), 1u);
    EXPECT_EQ(source.platforms[0].platform, 9u);
    // A copy of the stored bytes in the array type handed to GetProgramBlobEntry. It must outlive
    // the data pointers taken from it in the loop.
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    for (uint8_t byte : source.platforms[0].blob)
        blob.push_back(byte);
    for (uint32_t index = 0; index < 2; ++index)
    {
        const SerializedPass& pass = parsed.m_SubShaders[0].m_Passes[index];
        EXPECT_EQ(pass.m_State.m_Tags.Find(ShaderTag::LIGHTMODE), ShaderTagID::Intern(description.passes[index].lightMode.c_str()));
        // Both slots name the same entry because one text holds both stages: pass 0 has index 0 in
        // each, pass 1 has index 1.
        for (int slot : { 1, 2 })
        {
            ASSERT_EQ(pass.m_Programs[slot].m_SubPrograms.size(), 1u);
            EXPECT_EQ(pass.m_Programs[slot].m_SubPrograms[0].m_BlobIndex, index);
        }
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        ASSERT_TRUE(GetProgramBlobEntry(blob, index, data, size));
        // The entry is read as the range from data up to data + size. The program it returns
        // belongs to the test, which has to delete it with the kMemShader label.
        SerializedSubProgram* program = ReadSubProgramFromBlob(data, data + size);
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(program->m_GpuProgramType, 4);
        // Built from the begin and end of the stored code, so the length is compared as well and
        // an added terminator would show up as a difference.
        EXPECT_EQ(std::string(program->m_ProgramCode.begin(), program->m_ProgramCode.end()), description.passes[index].program);
        DeleteObjectWithLabel(program, kMemShader);
    }
}

// Float and texture properties keep their defaults; states named after properties read them;
// two keywords give four variants per stage whose programs define the enabled keywords right
// after "#version", each variant naming its own blob entry.
TEST(BuiltinShaderWriter, PropertyStatesAndKeywordVariantsAreStored)
{
    // Only _MainTex and _StencilComp are declared as properties. The names _ZTestMode, _ColorMask
    // and _StencilRef appear on the pass line alone and are still stored as names.
    ShaderListFolder list("shader 5 Test/UI\ntexture _MainTex white\nfloat _StencilComp 8\nkeyword TEST_A\nkeyword TEST_B\n"
                          "pass - Lit.glsl ztest _ZTestMode zwrite 0 colormask _ColorMask stencilcomp _StencilComp stencilref _StencilRef\n");
    // Replaces the default program before StoreOnlyShader reads it. Here "#version" is on the
    // second line, so defines put at the very top of the text would be told apart from defines put
    // after it.
    list.folder.WriteFile("Lit.glsl", "#ifdef VERTEX\n#version 300 es\nvoid main() {}\n#endif\n");
    SerializedShader parsed;
    ShaderSource source;
    ASSERT_TRUE(list.StoreOnlyShader(parsed, source));

    const dynamic_array<SerializedProperty>& properties = parsed.m_PropInfo.m_Props;
    ASSERT_EQ(properties.size(), 2u);
    EXPECT_EQ(properties[0].m_Type, 4);
    EXPECT_STREQ(properties[0].m_DefTexture.m_DefaultName.c_str(), "white");
    EXPECT_EQ(properties[1].m_Type, 2);
    // The default 8 of the float goes into the first component of the value array.
    EXPECT_EQ(properties[1].m_DefValue[0], 8.0f);

    const SerializedPass& pass = parsed.m_SubShaders[0].m_Passes[0];
    const SerializedShaderState& state = pass.m_State;
    EXPECT_STREQ(FastPropertyName::GetName(state.zTest.name), "_ZTestMode");
    // A name of -1 marks a state held as a constant, as "zwrite 0" is, rather than one read from a
    // property.
    EXPECT_EQ(state.zWrite.name, -1);
    EXPECT_STREQ(FastPropertyName::GetName(state.rtBlend[0].colMask.name), "_ColorMask");
    EXPECT_STREQ(FastPropertyName::GetName(state.stencilOp.comp.name), "_StencilComp");
    EXPECT_STREQ(FastPropertyName::GetName(state.stencilRef.name), "_StencilRef");

    dynamic_array<uint8_t> blob(kMemTempAlloc);
    for (uint8_t byte : source.platforms[0].blob)
        blob.push_back(byte);
    // The variant number is a bit mask over the keywords in list order: bit 0 is TEST_A and bit 1
    // is TEST_B. Variant 2 therefore has only TEST_B, and variant 3 has both with TEST_A first.
    const char* const expectedDefines[4] = { "", "#define TEST_A 1\n", "#define TEST_B 1\n", "#define TEST_A 1\n#define TEST_B 1\n" };
    // The four OpenGL ES variants, then their Metal twins.
    for (int slot : { 1, 2 })
        ASSERT_EQ(pass.m_Programs[slot].m_SubPrograms.size(), 8u);
    // Stops at four because the OpenGL ES variants come first, and it is their blob that was
    // copied above. With a single pass the blob index equals the variant number.
    for (uint32_t variant = 0; variant < 4; ++variant)
    {
        const SerializedSubProgram& stored = pass.m_Programs[1].m_SubPrograms[variant];
        EXPECT_EQ(stored.m_BlobIndex, variant);
        EXPECT_EQ(stored.m_KeywordSet.IsEnabled(ShaderKeyword::Create("TEST_A")), (variant & 1) != 0);
        EXPECT_EQ(stored.m_KeywordSet.IsEnabled(ShaderKeyword::Create("TEST_B")), (variant & 2) != 0);
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        ASSERT_TRUE(GetProgramBlobEntry(blob, variant, data, size));
        SerializedSubProgram* program = ReadSubProgramFromBlob(data, data + size);
        ASSERT_NE(program, nullptr);
        // The keyword set is stored twice, in the sub-program's record and in its blob entry, and
        // the two must agree.
        EXPECT_EQ(program->m_KeywordSet, stored.m_KeywordSet);
        // For variant 2 this gives "#ifdef VERTEX", "#version 300 es", "#define TEST_B 1", "void
        // main() {}" and "#endif". GLSL allows no define ahead of "#version", so the order matters
        // to the program and not only to the test.
        const std::string expected = std::string("#ifdef VERTEX\n#version 300 es\n") + expectedDefines[variant] + "void main() {}\n#endif\n";
        EXPECT_EQ(std::string(program->m_ProgramCode.begin(), program->m_ProgramCode.end()), expected) << variant;
        DeleteObjectWithLabel(program, kMemShader);
    }
}

// Fixed stencil words are stored as constants, so a pass applied without a material still writes
// stencil; they mix with property-driven ones, and a pass without any keeps the stored defaults.
TEST(BuiltinShaderWriter, FixedStencilStatesAreStoredAsConstants)
{
    ShaderListFolder list("shader 5 Test/Clear\n"
                          "pass - Lit.glsl stencilref 0 stencilcomp 8 stencilpass 2 stencilwritemask 255\n"
                          "pass - Lit.glsl stencilref 3 stencilcomp _StencilComp stencilpass 1 stencilreadmask 15\n"
                          "pass - Lit.glsl\n");
    SerializedShader parsed;
    ShaderSource source;
    ASSERT_TRUE(list.StoreOnlyShader(parsed, source));
    ASSERT_EQ(parsed.m_SubShaders[0].m_Passes.size(), 3u);

    // The expected values of one pass. When compProperty is set, the comparison is read from that
    // property and comp is not compared.
    struct Expected
    {
        float ref, comp, pass, readMask, writeMask;
        const char* compProperty;
    };
    const Expected cases[] = {
        { 0.0f, 8.0f, 2.0f, 0.0f, 255.0f, nullptr },
        { 3.0f, 0.0f, 1.0f, 15.0f, 0.0f, "_StencilComp" },
        { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, nullptr },   // stored defaults: the pass keeps stencil
    };
    // Row and pass share an index, so the rows must stay in the order of the pass lines. A word
    // missing from a line is expected as 0, such as the read mask of the first pass.
    for (size_t index = 0; index < std::size(cases); ++index)
    {
        const Expected& expected = cases[index];
        const SerializedShaderState& state = parsed.m_SubShaders[0].m_Passes[index].m_State;
        EXPECT_EQ(state.stencilRef.val, expected.ref) << index;
        // The value alone cannot show that the state is a constant, since a reference of 0 is also
        // the default. The name of -1 does.
        EXPECT_EQ(state.stencilRef.name, -1) << index;
        EXPECT_EQ(state.stencilOp.pass.val, expected.pass) << index;
        EXPECT_EQ(state.stencilOp.pass.name, -1) << index;
        EXPECT_EQ(state.stencilReadMask.val, expected.readMask) << index;
        EXPECT_EQ(state.stencilWriteMask.val, expected.writeMask) << index;
        EXPECT_EQ(state.stencilWriteMask.name, -1) << index;
        if (expected.compProperty != nullptr)
            EXPECT_STREQ(FastPropertyName::GetName(state.stencilOp.comp.name), expected.compProperty) << index;
        else
            EXPECT_EQ(state.stencilOp.comp.val, expected.comp) << index;
    }
}

// A pass's own keywords come after the shader's in its variants, its defines are in every variant
// before them, and its tags sit beside its light mode; other passes have none of them.
TEST(BuiltinShaderWriter, PassTagsDefinesAndKeywordsBelongToTheirPass)
{
    // TEST_A stands before the passes and applies to both, while the tag, the define and TEST_B
    // are on the first pass line and apply to that pass alone.
    ShaderListFolder list("shader 5 Test/Lit\nkeyword TEST_A\npass FORWARDBASE Lit.glsl tag ShadowmapFilter PCF_SOFT define TEST_SOFT keyword TEST_B\n"
                          "pass - Lit.glsl\n");
    list.folder.WriteFile("Lit.glsl", "#version 300 es\nvoid main() {}\n");
    SerializedShader parsed;
    ShaderSource source;
    ASSERT_TRUE(list.StoreOnlyShader(parsed, source));
    const SerializedPass& own = parsed.m_SubShaders[0].m_Passes[0];
    const SerializedPass& plain = parsed.m_SubShaders[0].m_Passes[1];
    EXPECT_EQ(own.m_State.m_Tags.Find(ShaderTagID::Intern("ShadowmapFilter")), ShaderTagID::Intern("PCF_SOFT"));
    EXPECT_EQ(own.m_State.m_Tags.Find(ShaderTag::LIGHTMODE), ShaderTagID::Intern("FORWARDBASE"));
    // Looking up a tag the pass does not have gives an invalid ID, which is how its absence is
    // seen.
    EXPECT_FALSE(plain.m_State.m_Tags.Find(ShaderTagID::Intern("ShadowmapFilter")).IsValid());
    // The OpenGL ES variants, then their Metal twins.
    ASSERT_EQ(own.m_Programs[1].m_SubPrograms.size(), 8u);
    // The plain pass has only TEST_A: two variants and two Metal twins make 4. The first pass adds
    // TEST_B, so four variants and four twins make 8.
    ASSERT_EQ(plain.m_Programs[1].m_SubPrograms.size(), 4u);

    dynamic_array<uint8_t> blob(kMemTempAlloc);
    for (uint8_t byte : source.platforms[0].blob)
        blob.push_back(byte);
    // TEST_SOFT is in all four texts and ahead of the keywords. The rest follows the variant's
    // bits, with bit 0 for the shader's TEST_A and bit 1 for the pass's TEST_B.
    const char* const expectedDefines[4] = {"#define TEST_SOFT 1\n", "#define TEST_SOFT 1\n#define TEST_A 1\n", "#define TEST_SOFT 1\n#define TEST_B 1\n",
        "#define TEST_SOFT 1\n#define TEST_A 1\n#define TEST_B 1\n"};
    for (uint32_t variant = 0; variant < 4; ++variant)
    {
        const SerializedSubProgram& stored = own.m_Programs[1].m_SubPrograms[variant];
        EXPECT_EQ(stored.m_KeywordSet.IsEnabled(ShaderKeyword::Create("TEST_B")), (variant & 2) != 0);
        // A define changes the text of the program but is not a keyword, so it neither enters the
        // keyword set nor adds variants.
        EXPECT_FALSE(stored.m_KeywordSet.IsEnabled(ShaderKeyword::Create("TEST_SOFT")));
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        // Takes the index from the sub-program rather than the loop counter, since the shader has
        // a second pass with entries of its own.
        ASSERT_TRUE(GetProgramBlobEntry(blob, stored.m_BlobIndex, data, size));
        SerializedSubProgram* program = ReadSubProgramFromBlob(data, data + size);
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(std::string(program->m_ProgramCode.begin(), program->m_ProgramCode.end()), std::string("#version 300 es\n") + expectedDefines[variant] + "void main() {}\n")
            << variant;
        DeleteObjectWithLabel(program, kMemShader);
    }
}

// A keyword group gives a variant with none of its alternatives and one with each alone, a
// "+"-joined alternative defining all of its keywords; a plain keyword after it doubles them.
TEST(BuiltinShaderWriter, KeywordGroupsBuildOneVariantPerAlternative)
{
    // The group has four states, none and its three alternatives, and TEST_D doubles them to
    // eight.
    ShaderListFolder list("shader 5 Test/Lit\npass - Lit.glsl keyword TEST_A|TEST_B|TEST_B+TEST_C keyword TEST_D\n");
    list.folder.WriteFile("Lit.glsl", "#version 300 es\nvoid main() {}\n");
    SerializedShader parsed;
    ShaderSource source;
    ASSERT_TRUE(list.StoreOnlyShader(parsed, source));
    const SerializedPass& pass = parsed.m_SubShaders[0].m_Passes[0];
    // Enabled keywords by variant number, without their TEST_ prefix. The group's state counts
    // fastest and TEST_D adds 4, so variant 6 is 4 + 2: the second alternative with TEST_D, "BD".
    // TEST_A and TEST_B never occur together.
    const char* const expected[8] = { "", "A", "B", "BC", "D", "AD", "BD", "BCD" };
    // The OpenGL ES variants, then their Metal twins.
    ASSERT_EQ(pass.m_Programs[1].m_SubPrograms.size(), 2 * std::size(expected));
    for (size_t variant = 0; variant < std::size(expected); ++variant)
    {
        std::string enabled;
        // Asks for the names in a fixed order, so the joined letters can be compared directly with
        // the table.
        for (const char* name : { "A", "B", "C", "D" })
        {
            if (pass.m_Programs[1].m_SubPrograms[variant].m_KeywordSet.IsEnabled(ShaderKeyword::Create((std::string("TEST_") + name).c_str())))
                enabled += name;
        }
        EXPECT_EQ(enabled, expected[variant]) << variant;
    }
}

// Every triangle of a built-in mesh winds clockwise seen from outside (the engine's front
// faces): its face normal agrees with its vertex normals, and the normals are unit length.
TEST(PrimitiveMeshWriter, MeshesFaceOutwardWithUnitNormals)
{
    for (const PrimitiveMeshEntry& entry : GetPrimitiveMeshEntries())
    {
        // The mesh belongs to the test and is destroyed at the end of the round.
        Mesh* mesh = MakePrimitiveMesh(entry.kind);
        ASSERT_NE(mesh, nullptr);
        const SharedMeshData& data = mesh->GetSharedData();
        // The index buffer is kept as bytes and read as 16-bit indices, hence the division by 2
        // below.
        const uint16_t* indices = reinterpret_cast<const uint16_t*>(data.indexBuffer.data());
        const size_t indexCount = data.indexBuffer.size() / 2;
        // Without this an empty mesh would pass, as the loop would find no inward triangle in it.
        ASSERT_GT(indexCount, 0u);
        size_t inward = 0;
        for (size_t i = 0; i + 2 < indexCount; i += 3)
        {
            const Vector3f a = PositionOf(*mesh, indices[i], 0), b = PositionOf(*mesh, indices[i + 1], 0), c = PositionOf(*mesh, indices[i + 2], 0);
            // Offset 12 is the normal, right after the three position floats of 4 bytes each. The
            // sum is not normalised because only the sign of the dot product counts.
            const Vector3f normal = PositionOf(*mesh, indices[i], 12) + PositionOf(*mesh, indices[i + 1], 12) + PositionOf(*mesh, indices[i + 2], 12);
            // With a at the origin, b at (0, 1, 0) and c at (1, 0, 0), the cross product is (0, 0,
            // -1), so that triangle faces towards negative z. Swapping two corners would turn the
            // sign round.
            const Vector3f face = Cross(b - a, c - a);
            // A triangle with two corners in one place has a face normal of zero and so a dot
            // product of 0, which would count as inward. The area test leaves such triangles out.
            inward += Dot(face, normal) <= 0.0f && SqrMagnitude(face) > 1e-12f ? 1 : 0;
        }
        EXPECT_EQ(inward, 0u) << entry.resourceName;
        for (uint32_t vertex = 0; vertex < data.vertexData.vertexCount; ++vertex)
            EXPECT_NEAR(Magnitude(PositionOf(*mesh, vertex, 12)), 1.0f, 1e-4f) << entry.resourceName;
        Object::DestroySingleObject(mesh);
    }
}

// Reads one scene with each kind of placed object and checks the components, the references
// between them and the binding of each stored object to the level file.
TEST_F(SceneTextTest, ObjectsGetTheirComponentsMaterialsAndPlacement)
{
    ASSERT_TRUE(Read("material Red Test/Lit 1 0 0 1\n"
                     "camera \"Main Camera\" position 0 2 -5 background 0.5 0.25 0 1 fov 50\n"
                     "light Lamp point position 1 2 3 range 4 intensity 2\n"
                     "object Box Cube.fbx Red position 1 0 0 rotation 0 90 0 scale 2 2 2\n"
                     "empty \"Root Group\" position 0 1 0\n"))
        << m_Error;
    // The camera, the light, the box and the group. The material line makes no game object.
    EXPECT_EQ(Objects<GameObject>().size(), 4u);
    // Every game object has its transform; the empty one nothing else.
    for (const GameObject* gameObject : Objects<GameObject>())
        EXPECT_NE(gameObject->QueryTransform(), nullptr) << gameObject->GetName();
    // Objects come in the order of their lines, so the group, the fourth placed one, is at index
    // 3.
    const GameObject& group = *Objects<GameObject>()[3];
    EXPECT_STREQ(group.GetName(), "Root Group");
    EXPECT_EQ(group.GetComponentCount(), 1u);
    EXPECT_EQ(group.QueryTransform()->m_LocalPosition.y, 1.0f);
    EXPECT_TRUE(group.IsSelfActive());
    EXPECT_EQ(Objects<Material>().size(), 1u);
    // Each stored object must be found again through the level's path and its local ID, as
    // references between stored objects are resolved that way.
    for (const DataFolderObject& entry : m_Objects.level)
        EXPECT_EQ(GetPersistentManager().GetInstanceIDFromPathAndLocalID(m_Folder.Child("level0").c_str(), entry.localID), entry.object->GetInstanceID());

    ASSERT_EQ(Objects<Camera>().size(), 1u);
    const Camera& camera = *Objects<Camera>()[0];
    EXPECT_STREQ(camera.GetGameObject().GetName(), "Main Camera");
    EXPECT_EQ(camera.GetBackgroundColor().g, 0.25f);
    EXPECT_EQ(camera.GetGameObject().QueryTransform()->m_LocalPosition.z, -5.0f);

    ASSERT_EQ(Objects<Light>().size(), 1u);
    EXPECT_EQ(Objects<Light>()[0]->GetIntensity(), 2.0f);

    ASSERT_EQ(Objects<MeshRenderer>().size(), 1u);
    const MeshRenderer& renderer = *Objects<MeshRenderer>()[0];
    EXPECT_EQ(renderer.GetMaterialID(0), Objects<Material>()[0]->GetInstanceID());
    // The filter is reached through the renderer's game object, which also shows that both
    // components sit on the same one.
    const MeshFilter& filter = *static_cast<MeshFilter*>(renderer.GetGameObject().QueryComponentByType(&MeshFilter::s_TypeRecord));
    // The mesh is not stored with the level: the filter refers to the built-in resources by the ID
    // that belongs to "Cube.fbx".
    EXPECT_EQ(filter.GetMeshID(), GetPersistentManager().GetInstanceIDFromPathAndLocalID(kBuiltinResourcesBindingPath, FindPrimitiveMeshID("Cube.fbx")));
    const Transform& placed = *renderer.GetGameObject().QueryTransform();
    EXPECT_EQ(placed.m_LocalScale.y, 2.0f);
    // A turn of 90 degrees about y gives a quaternion whose y is sin(45°), or sqrt(0.5), about
    // 0.7071. It is compared with a tolerance because it is computed, unlike the copied values
    // above.
    EXPECT_NEAR(placed.m_LocalRotation.y, std::sqrt(0.5f), 1e-5f);
    EXPECT_TRUE(renderer.GetGameObject().IsSelfActive());
}

// Sprite lines share one stored sprite and texture; each renderer keeps its mode, size and colour.
TEST_F(SceneTextTest, SpritesShareTheStoredWhiteSprite)
{
    // The first sprite line names no options and shows the defaults, mode 0 and a size of 1. The
    // second sets each of them, and "tiled" is stored as mode 2.
    ASSERT_TRUE(Read("material Red Test/Lit 1 0 0 1\n"
                     "sprite Plain Red\n"
                     "sprite Frame Red mode tiled size 3 2 color 0 1 0 1 position 0 1 0\n"))
        << m_Error;
    ASSERT_EQ(Objects<Sprite>().size(), 1u);
    EXPECT_EQ(Objects<Texture2D>().size(), 1u);
    const Sprite& sprite = *Objects<Sprite>()[0];
    // The sprite must point at the one stored texture, not merely exist beside it.
    EXPECT_EQ(sprite.GetRenderData().texture.GetInstanceID(), Objects<Texture2D>()[0]->GetInstanceID());
    const std::vector<SpriteRenderer*> renderers = Objects<SpriteRenderer>();
    ASSERT_EQ(renderers.size(), 2u);
    EXPECT_EQ(renderers[0]->m_Sprite.GetInstanceID(), sprite.GetInstanceID());
    EXPECT_EQ(renderers[0]->m_DrawMode, 0);
    EXPECT_EQ(renderers[0]->m_Size.x, 1.0f);
    EXPECT_EQ(renderers[1]->m_DrawMode, 2);
    EXPECT_EQ(renderers[1]->m_Size.y, 2.0f);
    EXPECT_EQ(renderers[1]->m_Color.r, 0.0f);
    EXPECT_EQ(renderers[1]->GetMaterialID(0), Objects<Material>()[0]->GetInstanceID());
}

// Spot lights with their angle, shadows with their strength and biases (the defaults without),
// and the level's flat ambient colour; a negative bias is refused.
TEST_F(SceneTextTest, LightsCastShadowsAndTheLevelTakesItsAmbientColour)
{
    ASSERT_TRUE(Read("ambient 0 0.5 0\n"
                     "light Lamp spot spotangle 70 range 9 shadows soft strength 0.25 bias 0.125 normalbias 0.6\n"
                     "light Sun directional shadows hard\n"
                     "light Fill point\n"))
        << m_Error;
    const std::vector<Light*> lights = Objects<Light>();
    ASSERT_EQ(lights.size(), 3u);
    const SharedLightData& lamp = lights[0]->GetLightData();
    EXPECT_EQ(lamp.type, kLightSpot);
    EXPECT_EQ(lamp.spotAngle, 70.0f);
    // The shadow type is 2 for soft, 1 for hard and 0 for a light whose line has no shadows word,
    // as the three lights show in turn.
    EXPECT_EQ(lamp.shadows.type, 2);
    EXPECT_EQ(lamp.shadows.strength, 0.25f);
    EXPECT_EQ(lamp.shadows.bias, 0.125f);
    EXPECT_EQ(lamp.shadows.normalBias, 0.6f);
    EXPECT_EQ(lights[1]->GetLightData().shadows.type, 1);
    // The Sun line gives no biases, so these are the defaults: 0.05 and 0.4.
    EXPECT_EQ(lights[1]->GetLightData().shadows.bias, 0.05f);
    EXPECT_EQ(lights[1]->GetLightData().shadows.normalBias, 0.4f);
    EXPECT_EQ(lights[2]->GetLightData().shadows.type, 0);
    ASSERT_EQ(Objects<RenderSettings>().size(), 1u);
    EXPECT_EQ(Objects<RenderSettings>()[0]->GetAmbientSkyColor().g, 0.5f);
    EXPECT_FALSE(Read("light Sun directional shadows soft bias -0.1\n"));
    // The word is there but its number is missing, which is refused instead of falling back to the
    // default.
    EXPECT_FALSE(Read("light Sun directional shadows soft normalbias\n"));
}

// A camera's rendering path and an important light; a path outside 0 to 3 is refused.
TEST_F(SceneTextTest, CamerasTakeTheirPathAndLightsTheirImportance)
{
    ASSERT_TRUE(Read("camera Deferred path 3\n"
                     "camera Default\n"
                     "light Lamp point important\n"
                     "light Fill point\n"))
        << m_Error;
    const std::vector<Camera*> cameras = Objects<Camera>();
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0]->GetRenderingPath(), 3);
    // A camera without the path word gets -1, a value outside the 0 to 3 that a scene can ask for,
    // so it stays distinct from any chosen path.
    EXPECT_EQ(cameras[1]->GetRenderingPath(), -1);
    const std::vector<Light*> lights = Objects<Light>();
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_EQ(lights[0]->GetLightData().renderMode, kLightRenderModeImportant);
    EXPECT_EQ(lights[1]->GetLightData().renderMode, kLightRenderModeAuto);
    // 4 is the first number past the range, while the 3 accepted above is the last one in it.
    EXPECT_FALSE(Read("camera Eye path 4\n"));
    EXPECT_NE(m_Error.find("Scene.txt:1: a camera's path is 0 to 3"), std::string::npos) << m_Error;
}

// Renderers cast and receive shadows; a floor marked nocast only receives them.
TEST_F(SceneTextTest, FloorsMarkedNocastOnlyReceiveShadows)
{
    // "nocast" takes no value, and the options after it on the line must still be read; the scale
    // of 8 is checked for that reason.
    ASSERT_TRUE(Read("material Red Test/Lit 1 0 0 1\n"
                     "object Floor Cube.fbx Red nocast scale 8 1 8\n"
                     "object Box Cube.fbx Red position 0 1 0\n"))
        << m_Error;
    const std::vector<MeshRenderer*> renderers = Objects<MeshRenderer>();
    ASSERT_EQ(renderers.size(), 2u);
    EXPECT_EQ(renderers[0]->GetCastShadows(), 0u);
    EXPECT_EQ(renderers[0]->GetGameObject().QueryTransform()->m_LocalScale.x, 8.0f);
    EXPECT_EQ(renderers[1]->GetCastShadows(), 1u);
    EXPECT_NE(renderers[0]->GetReceiveShadows(), 0u);
    EXPECT_NE(renderers[1]->GetReceiveShadows(), 0u);
}

// Covers refusals in scene texts: unknown shaders, materials, meshes and words, and options with
// missing or wrong values.
TEST_F(SceneTextTest, UnknownNamesAndMalformedLinesAreRefusedWithTheirLine)
{
    // Where the fault is in an object or sprite line, a valid material line comes first so that
    // the material is not the cause. The order also matters: "sprite Leaf Red" follows texts that
    // define Red, so it is refused only if a Read keeps no materials from the one before.
    const char* const cases[] = {
        "material Red Test/Missing 1 0 0 1\n",
        "material Red Test/Lit 1 0 0\n",
        "object Box Cube.fbx Red\n",                      // no such material
        "material Red Test/Lit 1 0 0 1\nobject Box Teapot.fbx Red\n",
        "material Red Test/Lit 1 0 0 1\nobject Box Cube.fbx Red position 1 2\n",
        "camera Eye fov\n",
        "light Lamp area\n",
        "light Lamp point colour 1 1 1 1\n",
        "light Lamp spot shadows\n",
        "light Lamp spot shadows medium\n",
        "ambient 0 0\n",
        "sprite Leaf Red\n",                              // no such material
        "material Red Test/Lit 1 0 0 1\nsprite Leaf Red mode stretched\n",
        "material Red Test/Lit 1 0 0 1\nsprite Leaf Red size 2\n",
        "empty Root colour 1 1 1 1\n",
        "mirror Glass\n",
    };
    for (const char* text : cases)
    {
        EXPECT_FALSE(Read(text)) << text;
        // Checks that the message starts its position with the scene file's name; the line number
        // after it differs between the texts, 1 for some and 2 for others.
        EXPECT_NE(m_Error.find("Scene.txt:"), std::string::npos) << text;
    }
}
