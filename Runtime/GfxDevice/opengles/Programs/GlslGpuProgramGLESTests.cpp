/*
 * Exercises GLSL program creation, reflection and parameter upload, mostly against the GL context
 * that the GLTestContext fixture provides. The first two tests call the text patcher and the
 * uniform cache directly; the others build a GlslGpuProgramGLES from combined stage text and
 * inspect what its constructor reflected into the creation record. Value tests follow the run-time
 * path: a property sheet is packed into a blob, ApplyParameters moves the blob into the cache or a
 * constant-buffer shadow, and Use uploads what changed. Uploads and compiles are counted by
 * wrappers that the fixture puts into the layer's entry-point table, so a test can assert that
 * work was skipped as well as done.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Api/GLProcTypes.h"
#include "Runtime/GfxDevice/opengles/Api/GLTestContext.h"
#include "Runtime/GfxDevice/opengles/Buffers/ConstantBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/Buffers/DataBufferPoolGLES.h"
#include "Runtime/GfxDevice/opengles/Programs/GLSLUniforms.h"
#include "Runtime/GfxDevice/opengles/Programs/GlslGpuProgramGLES.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/ConsoleCapture.h"

namespace
{
// Reflected parameters carry name ids instead of strings, so the tests turn each expected name
// into its id before comparing.
int32_t PropertyId(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// The terminating null is left out, so the program constructor receives exactly the characters of
// the text and has to rely on the array's size.
dynamic_array<uint8_t> Bytes(const char* text)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_initialized(std::strlen(text));
    std::memcpy(bytes.data(), text, bytes.size());
    return bytes;
}

// Uniform uploads seen through wrapped entry points.
struct UniformCalls
{
    // GL entry points are plain function pointers without a context argument, so the counters and
    // the real table have to be static. They outlive a single test, which is why SetUp resets the
    // counters.
    static inline int vector4, vector4Count, compiles;
    static inline GLEntryPoints real;
};

// Counts calls and vectors separately: a 4x4 matrix sent as four vectors adds 1 to the calls and 4
// to the vectors. The real function still runs, so values can be read back from GL.
void CountedUniform4fv(GLint location, GLsizei count, const GLfloat* values)
{
    ++UniformCalls::vector4;
    UniformCalls::vector4Count += count;
    UniformCalls::real.glUniform4fv(location, count, values);
}

void CountedCompileShader(GLuint shader)
{
    ++UniformCalls::compiles;
    UniformCalls::real.glCompileShader(shader);
}

// GLSL ES 1.00 texts, which take shared declarations in front of each stage.
const char* const kColorProgram =
    "uniform vec4 _Color;\n"
    "#ifdef VERTEX\n"
    "attribute vec4 in_POSITION0;\n"
    "attribute vec2 in_TEXCOORD0;\n"
    "uniform vec4 hlslcc_mtx4x4vorel_ObjectToWorld[4];\n"
    "uniform vec4 hlslcc_mtx4x4_Warp[4];\n"
    "varying vec2 uv;\n"
    "void main() { uv = in_TEXCOORD0; gl_Position = hlslcc_mtx4x4vorel_ObjectToWorld[0] * in_POSITION0.x + hlslcc_mtx4x4_Warp[0] * in_POSITION0.y"
    " + hlslcc_mtx4x4_Warp[1] + hlslcc_mtx4x4_Warp[2] + hlslcc_mtx4x4_Warp[3]; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "varying vec2 uv;\n"
    "uniform vec4 _Tint[3];\n"
    "uniform sampler2D _MainTex;\n"
    "uniform sampler2D _Detail;\n"
    "void main() { gl_FragColor = _Color * _Tint[2] * texture2D(_MainTex, uv) * texture2D(_Detail, uv); }\n"
    "#endif\n";

const ValueParameter* FindValue(const GpuProgramParameters& parameters, const char* name)
{
    const int32_t id = PropertyId(name);
    for (const ValueParameter& value : parameters.values)
    {
        if (value.nameId == id)
            return &value;
    }
    return nullptr;
}

// The position in the value list is also the position in a variant's locations array, which is
// what makes this index useful to the instancing test.
int32_t IndexOfValue(const GpuProgramParameters& parameters, const char* name)
{
    const ValueParameter* value = FindValue(parameters, name);
    return value != nullptr ? int32_t(value - parameters.values.data()) : -1;
}

// Fixture for tests that need a live context. It installs the counting wrappers before a test body
// runs, so compiles made by a program's constructor are counted too.
class GlslProgramTest : public GLTestContext
{
protected:
    void SetUp() override
    {
        GLTestContext::SetUp();
        // The table is copied before the two entries are replaced. Copied afterwards, it would
        // hold the wrappers, and each of them would call itself without end.
        UniformCalls::real = m_Layer->gl;
        UniformCalls::vector4 = UniformCalls::vector4Count = UniformCalls::compiles = 0;
        m_Layer->gl.glUniform4fv = CountedUniform4fv;
        m_Layer->gl.glCompileShader = CountedCompileShader;
    }

    std::unique_ptr<GlslGpuProgramGLES> Make(const char* text)
    {
        return std::make_unique<GlslGpuProgramGLES>(Bytes(text), m_Params);
    }

    // A member of the fixture, so it outlives the programs made in test bodies; a program keeps a
    // bare pointer to parameters that the creation record owns.
    GpuProgramCreationParams m_Params;
};
}

TEST(GlslSourcePatching, PrecisionGoesAfterThePrologueAtESLevelsOnly)
{
    struct Case
    {
        const char* text;
        int32_t level;
        bool high;
        const char* expected;
    };
    // In order: the precision line lands after a comment, #version and #extension; it lands after
    // leading blanks, so the indentation stays in front of it; a text naming its own precision is
    // unchanged even when highp is asked for; and at level 5 the text is unchanged.
    const Case cases[] = {
        {"/* header */\n#version 100\n#extension GL_OES_standard_derivatives : enable\nvoid main() {}\n", 2, true,
            "/* header */\n#version 100\n#extension GL_OES_standard_derivatives : enable\nprecision highp float;\nvoid main() {}\n"},
        {"// note\n\n  void main() {}", 1, false, "// note\n\n  precision mediump float;\nvoid main() {}"},
        {"precision mediump float;\nvoid main() {}", 2, true, "precision mediump float;\nvoid main() {}"},
        {"#version 150\nvoid main() {}", 5, true, "#version 150\nvoid main() {}"},
    };
    for (const Case& test : cases)
        EXPECT_STREQ(PatchGLSLPrecision(test.text, test.level, test.high).c_str(), test.expected) << test.text;
}

TEST(GlslUniformCache, ThreeByThreeMatricesTakeTheUpperLeftOfTheFourByFourValue)
{
    dynamic_array<ValueParameter> values(kMemTempAlloc);
    // The second field, 3, is the uniform location and comes back in locations[0]. Three rows by
    // three columns take 9 floats in the cache, with no padding between columns.
    values.push_back({PropertyId("_Rotation"), 3, 0, kShaderParamFloat, 3, 3, kValueParamMatrix});
    GLSLUniformCache cache;
    dynamic_array<int32_t> locations(kMemTempAlloc);
    BuildGLSLUniformCache(cache, values, locations);
    ASSERT_EQ(cache.data.size(), 9u);
    EXPECT_EQ(locations[0], 3);

    // One header word, 16 matrix words and one closing word. The blob carries the full 4x4 value
    // even though the parameter is 3x3, so the reader must step over all 16 floats. The returned
    // pointer, blob + 18, shows that the closing word is consumed too.
    uint32_t blob[1 + 16 + 1];
    blob[0] = (1u << 16) | 0u;
    float matrix[16];
    for (int32_t i = 0; i < 16; ++i)
        matrix[i] = float(i);
    std::memcpy(&blob[1], matrix, sizeof(matrix));
    blob[17] = 0x0000FFFFu;
    const uint8_t* end = SetValueParamsFromBuffer(cache, 7, reinterpret_cast<const uint8_t*>(blob), values);
    EXPECT_EQ(end, reinterpret_cast<const uint8_t*>(blob + 18));
    // With elements numbered 0 to 15, the fourth of each group (3, 7, 11) and the whole last group
    // (12 to 15) are dropped. Copying the first nine floats straight through would put 3 where 4
    // belongs.
    const float expected[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    EXPECT_EQ(std::memcmp(cache.data.data(), expected, sizeof(expected)), 0);
    EXPECT_EQ(cache.entries[0].stamp, 7u);

    // The same value again leaves the stamp.
    SetValueParamsFromBuffer(cache, 8, reinterpret_cast<const uint8_t*>(blob), values);
    EXPECT_EQ(cache.entries[0].stamp, 7u);
}

TEST_F(GlslProgramTest, CombinedTextCompilesWithSharedDeclarationsAndBindsAttributesInChannelOrder)
{
    const auto program = Make(kColorProgram);
    ASSERT_TRUE(program->IsSupported());
    EXPECT_EQ(program->kind, kGpuProgramKindGLSL);
    EXPECT_TRUE(program->HasStage(kGlslVertex));
    EXPECT_TRUE(program->HasStage(kGlslFragment));
    EXPECT_FALSE(program->HasStage(kGlslGeometry));
    // Bits 0 and 4 stand for the position and the first texture coordinate. The mask keeps channel
    // numbers while locations are handed out densely, so the attribute with bit 4 gets location 1
    // below.
    EXPECT_EQ(program->channelMask, 0x11);
    EXPECT_EQ(m_Params.channelMask, 0x11);

    const GLuint name = program->GetCurrentVariant()->program;
    typedef GLint (*GetAttribLocationProc)(GLuint, const GLchar*);
    const auto getAttribLocation = reinterpret_cast<GetAttribLocationProc>(m_Layer->gl.glGetAttribLocation);
    EXPECT_EQ(getAttribLocation(name, "in_POSITION0"), 0);
    EXPECT_EQ(getAttribLocation(name, "in_TEXCOORD0"), 1);
}

TEST_F(GlslProgramTest, ReflectionFillsBuiltinSlotsValuesAndTextureUnits)
{
    const auto program = Make(kColorProgram);
    ASSERT_TRUE(program->IsSupported());
    const GpuProgramParameters& parameters = *program->GetParameters();

    // The matrix is declared as a vec4 array of four, yet is recorded as one vectorized 4x4
    // matrix. As a built-in it goes to its own slot and stays out of the value list, so the lookup
    // by name further down must find nothing.
    const BuiltinMatrixSlot& objectToWorld = parameters.builtinMatrixSlots[kBuiltinSlotObjectToWorld];
    EXPECT_GE(objectToWorld.index, 0);
    EXPECT_EQ(objectToWorld.rowCount, 4);
    EXPECT_EQ(objectToWorld.colCount, 4);
    EXPECT_EQ(objectToWorld.vectorized, 1);
    EXPECT_EQ(program->GetCurrentVariant()->builtinLocations[kBuiltinSlotObjectToWorld], objectToWorld.index);
    EXPECT_EQ(FindValue(parameters, "vorel_ObjectToWorld"), nullptr);

    const ValueParameter* warp = FindValue(parameters, "_Warp");
    ASSERT_NE(warp, nullptr);
    EXPECT_EQ(warp->rowCount, 4);
    EXPECT_EQ(warp->colCount, 4);
    // A matrix spelled as four vectors counts as one element, not four. Compare _Tint[3], which
    // gives 3, and the plain vector _Color, which gives 0 because it is no array.
    EXPECT_EQ(warp->arraySize, 1);
    EXPECT_EQ(warp->flags, kValueParamMatrix | kValueParamVectorizedMatrix);

    const ValueParameter* tint = FindValue(parameters, "_Tint");
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(tint->arraySize, 3);
    const ValueParameter* color = FindValue(parameters, "_Color");
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->arraySize, 0);
    EXPECT_EQ(color->colCount, 4);

    ASSERT_EQ(parameters.textures.size(), 2u);
    EXPECT_EQ(parameters.textures[0].index, 0);
    EXPECT_EQ(parameters.textures[1].index, 1);
    EXPECT_EQ(parameters.textures[0].samplerIndex, -1);
    const GLuint name = program->GetCurrentVariant()->program;
    // The order in which GL lists active uniforms is up to the driver, so the test doesn't assume
    // which sampler comes first. It finds the name from the id and checks that the sampler uniform
    // holds the unit recorded for that texture.
    for (const TextureParameter& texture : parameters.textures)
    {
        const char* samplerName = texture.nameId == PropertyId("_MainTex") ? "_MainTex" : "_Detail";
        GLint unit = -1;
        CallGL<GetUniformivProc>(m_Layer->gl.glGetUniformiv, name, m_Layer->gl.glGetUniformLocation(name, samplerName), &unit);
        EXPECT_EQ(unit, texture.index) << samplerName;
    }
    EXPECT_EQ(program->GetUniformCache().entries.size(), parameters.values.size());
}

// Stamps rise through the three rounds. Values applied at stamp 1 are uploaded by Use at 2; the
// second round changes no value, so nothing is newer than that upload; values changed at 3 are
// newer than it and go out again.
TEST_F(GlslProgramTest, ValuesFromAPropertySheetUploadOnlyWhenChanged)
{
    const auto program = Make(kColorProgram);
    ASSERT_TRUE(program->IsSupported());
    const GpuProgramParameters& parameters = *program->GetParameters();

    ShaderPropertySheet sheet;
    const float color[4] = {1, 0, 0, 1};
    sheet.SetVector(PropertyId("_Color"), color, 0);
    float warp[16] = {};
    warp[0] = warp[5] = warp[10] = warp[15] = 1;
    sheet.SetMatrix(PropertyId("_Warp"), warp, 0);
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    parameters.PrepareValues(sheet, blob);

    program->ApplyParameters(1, blob.data(), parameters, false, GlslParameterTargets());
    program->Use(2, parameters, 0);
    // Every value uploads once on first use; the vectorized matrix as 4 vectors.
    const int firstUploads = UniformCalls::vector4;
    // The floor of 3 comes from _Color, _Tint and _Warp, which are all sent as vec4 data. _Tint
    // counts although the sheet never sets it.
    EXPECT_GE(firstUploads, 3);
    const GLuint name = program->GetCurrentVariant()->program;
    float readBack[4] = {};
    typedef void (*GetUniformfvProc)(GLuint, GLint, GLfloat*);
    const auto getUniformfv = reinterpret_cast<GetUniformfvProc>(LookUpGLEntryPoint("glGetUniformfv"));
    ASSERT_NE(getUniformfv, nullptr);
    // Reading back from the program object proves that the value got past the uniform cache and
    // into GL.
    getUniformfv(name, m_Layer->gl.glGetUniformLocation(name, "_Color"), readBack);
    EXPECT_EQ(std::memcmp(readBack, color, sizeof(color)), 0);

    UniformCalls::vector4 = UniformCalls::vector4Count = 0;
    program->ApplyParameters(2, blob.data(), parameters, false, GlslParameterTargets());
    program->Use(3, parameters, 0);
    EXPECT_EQ(UniformCalls::vector4, 0);

    const float green[4] = {0, 1, 0, 1};
    sheet.SetVector(PropertyId("_Color"), green, 0);
    warp[12] = 5;
    sheet.SetMatrix(PropertyId("_Warp"), warp, 0);
    // Emptied first so that the blob begins with the new values; ApplyParameters reads from its
    // start.
    blob.clear_dealloc();
    parameters.PrepareValues(sheet, blob);
    program->ApplyParameters(3, blob.data(), parameters, false, GlslParameterTargets());
    program->Use(4, parameters, 0);
    EXPECT_EQ(UniformCalls::vector4, 2);
    // One vector for _Color and four for _Warp. Only warp[12] changed, but a changed value is
    // uploaded whole, while the untouched _Tint adds nothing.
    EXPECT_EQ(UniformCalls::vector4Count, 1 + 4);
}

TEST_F(GlslProgramTest, ConstantBufferValuesReachTheDeviceShadow)
{
    const char* const blockProgram =
        "#ifdef VERTEX\n#version 300 es\n"
        "in vec4 in_POSITION0;\n"
        "layout(std140) uniform Globals { vec4 _Offset; float _Scale; };\n"
        "void main() { gl_Position = in_POSITION0 * _Scale + _Offset; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n#version 300 es\n"
        "out vec4 color;\nvoid main() { color = vec4(1.0); }\n"
        "#endif\n";
    const auto program = Make(blockProgram);
    ASSERT_TRUE(program->IsSupported());
    const GpuProgramParameters& parameters = *program->GetParameters();
    ASSERT_EQ(parameters.constantBuffers.size(), 1u);
    const ConstantBuffer& block = parameters.constantBuffers[0];
    EXPECT_EQ(block.nameId, PropertyId("Globals"));
    EXPECT_EQ(block.bindIndex, 0);
    // Under std140 the vec4 takes bytes 0 to 15 and the float bytes 16 to 19, so 20 is the least
    // possible size. A driver may round the block up, hence no exact comparison.
    EXPECT_GE(block.size, 20);

    DataBufferPoolGLES pool;
    ConstantBuffersGLES buffers(pool);
    // Creating the buffer under the block's own key gives the test the index of the shadow that
    // ApplyParameters is expected to fill.
    const int32_t index = buffers.FindOrCreate(block.GetKey(), nullptr, uint32_t(block.size));

    ShaderPropertySheet sheet;
    const float offset[4] = {1, 2, 3, 4};
    sheet.SetVector(PropertyId("_Offset"), offset, 0);
    sheet.SetFloat(PropertyId("_Scale"), 0.5f, 0);
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    parameters.PrepareValues(sheet, blob);
    GlslParameterTargets targets;
    // The device and the buffer callback stay null, so textures, samplers and random-write buffers
    // are skipped and only block values are delivered.
    targets.constantBuffers = &buffers;
    program->ApplyParameters(1, blob.data(), parameters, true, targets);

    const float* shadow = reinterpret_cast<const float*>(buffers.GetData(index));
    EXPECT_EQ(std::memcmp(shadow, offset, sizeof(offset)), 0);
    // Float 4 is byte 16, where std140 places _Scale directly after the vec4.
    EXPECT_EQ(shadow[4], 0.5f);
    EXPECT_TRUE(buffers.IsDirty(index));
}

TEST_F(GlslProgramTest, InstancingVariantsCompileOncePerArraySize)
{
    // The fallback size of 2 applies while nothing defines the macro, which is the case for the
    // base variant. Because the vertex text reads the macro, the program keeps its stage sources
    // and can compile further array sizes later.
    const char* const instancedProgram =
        "#ifdef VERTEX\n"
        "#ifndef VOREL_RUNTIME_INSTANCING_ARRAY_SIZE\n#define VOREL_RUNTIME_INSTANCING_ARRAY_SIZE 2\n#endif\n"
        "attribute vec4 in_POSITION0;\nuniform vec4 _Offsets[VOREL_RUNTIME_INSTANCING_ARRAY_SIZE];\nuniform vec4 _Color;\n"
        "varying vec4 tint;\n"
        "void main() { tint = _Color; gl_Position = in_POSITION0 + _Offsets[1]; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\nvarying vec4 tint;\nvoid main() { gl_FragColor = tint; }\n#endif\n";
    const auto program = Make(instancedProgram);
    ASSERT_TRUE(program->IsSupported());
    const GpuProgramParameters& parameters = *program->GetParameters();
    const int32_t colorIndex = IndexOfValue(parameters, "_Color");
    ASSERT_GE(colorIndex, 0);
    // Taken as a baseline so that the later checks don't depend on how many compiles the base
    // needs. A new variant must add the same number again, although only the vertex text reads the
    // array size.
    const int compilesOfBase = UniformCalls::compiles;

    EXPECT_TRUE(program->SelectInstancingVariant(64));
    EXPECT_EQ(program->GetVariantCount(), 2u);
    EXPECT_EQ(program->GetCurrentVariant()->arraySize, 64);
    const GLuint variant = program->GetCurrentVariant()->program;
    // Each variant is a separately linked program, so its uniform locations can't be taken over
    // from the base and must be looked up again.
    EXPECT_EQ(program->GetCurrentVariant()->locations[size_t(colorIndex)], m_Layer->gl.glGetUniformLocation(variant, "_Color"));
    EXPECT_EQ(UniformCalls::compiles, 2 * compilesOfBase);

    // The result reports a change of current variant, not a compile: going to the base and back to
    // 64 returns true twice, and asking for 64 again returns false. Variant and compile counts
    // stay put because the existing variant is found.
    EXPECT_TRUE(program->SelectInstancingVariant(0));
    EXPECT_TRUE(program->SelectInstancingVariant(64));
    EXPECT_FALSE(program->SelectInstancingVariant(64));
    EXPECT_EQ(program->GetVariantCount(), 2u);
    EXPECT_EQ(UniformCalls::compiles, 2 * compilesOfBase);
}

TEST_F(GlslProgramTest, FailedCompileLeavesTheProgramUnsupportedWithTheLog)
{
    // Capturing starts before the program is made, since the constructor itself compiles and logs.
    ConsoleCapture console;
    const auto program = Make("#ifdef VERTEX\nvoid main() { gl_Position = undefinedThing; }\n#endif\n"
                              "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n");
    EXPECT_FALSE(program->IsSupported());
    EXPECT_EQ(program->GetVariantCount(), 0u);
    EXPECT_TRUE(console.Contains("undefinedThing")) << console.Text();
    EXPECT_TRUE(console.Contains("Note: Creation of internal variant of shader '<unknown>' failed.")) << console.Text();
    // With no variants there is nothing to make current. Use must return without touching GL
    // state, so the current program remains 0.
    program->Use(1, *program->GetParameters(), 0);
    EXPECT_EQ(m_Layer->GetCurrentProgram(), 0u);
}

TEST_F(GlslProgramTest, TooManyAttributesKeepTheWholeMask)
{
    // Lowered before the program is made, because attributes are bound during construction. The
    // text reads two attributes against a limit of one, so the mask stays at -1, with every bit
    // set, instead of becoming 0x11.
    m_Layer->GetFeatures().vertexAttributeCount = 1;
    ConsoleCapture console;
    const auto program = Make(kColorProgram);
    EXPECT_EQ(program->channelMask, -1);
    EXPECT_TRUE(console.Contains("Shader uses too many vertex attributes for this platform (max is 1)"));
}

TEST_F(GlslProgramTest, StructArraysInBlocksBecomeStructRecordsWithTheirStride)
{
    const char* const structProgram =
        "#ifdef VERTEX\n#version 300 es\n"
        "in vec4 in_POSITION0;\n"
        "struct Item { vec4 tint; mat4 warp; };\n"
        "layout(std140) uniform VorelInstancingItems { Item items[2]; };\n"
        "void main() { gl_Position = items[0].warp * in_POSITION0 + items[1].tint; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n#version 300 es\nout vec4 color;\nvoid main() { color = vec4(1.0); }\n#endif\n";
    const auto program = Make(structProgram);
    ASSERT_TRUE(program->IsSupported());
    const GpuProgramParameters& parameters = *program->GetParameters();
    ASSERT_EQ(parameters.constantBuffers.size(), 1u);
    const ConstantBuffer& block = parameters.constantBuffers[0];
    EXPECT_EQ(block.kind, kConstantBufferInstancing);
    ASSERT_EQ(block.structs.size(), 1u);
    // GL lists the members per element, as in items[0].tint and items[1].tint. Reflection folds
    // them into one record named without the index, whose stride is 16 bytes for the vec4 plus 64
    // for the mat4, giving 80.
    const StructParameter& items = block.structs[0];
    EXPECT_EQ(items.nameId, PropertyId("items"));
    EXPECT_EQ(items.stride, 80);
    EXPECT_EQ(items.arraySize, 2);
    EXPECT_EQ(items.offset, 0);
    ASSERT_EQ(items.members.size(), 2u);
    // Members are matched by name because their order isn't fixed. Their index is a byte offset
    // from the start of one element: tint at 0, and warp at 16 behind it.
    for (const StructMember& member : items.members)
    {
        if (member.nameId == PropertyId("tint"))
            EXPECT_EQ(member.index, 0);
        else
        {
            EXPECT_EQ(member.nameId, PropertyId("warp"));
            EXPECT_EQ(member.index, 16);
            EXPECT_EQ(member.rowCount, 4);
        }
    }
}

TEST_F(GlslProgramTest, StorageBlocksPairWithTheirCountersAndImagesKeepTheirUnits)
{
    // Storage blocks, atomic counters and images need ES 3.1, so the context is replaced before
    // any program is made.
    MakeContext(kGLESContextLevelES31);
    ASSERT_TRUE(m_Layer->GetFeatures().hasCompute);
    const char* const storageProgram =
        "#ifdef VERTEX\n#version 310 es\n"
        "in vec4 in_POSITION0;\nvoid main() { gl_Position = in_POSITION0; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n#version 310 es\nprecision highp float;\n"
        "layout(std430, binding = 2) buffer Data { uint values[]; };\n"
        "layout(binding = 0, offset = 4) uniform atomic_uint Data_counter;\n"
        "layout(binding = 1, offset = 0) uniform atomic_uint Loose_counter;\n"
        "layout(rgba8, binding = 3) uniform readonly highp image2D _Image;\n"
        "out vec4 color;\n"
        "void main() { values[0] = atomicCounterIncrement(Data_counter) + atomicCounterIncrement(Loose_counter);"
        " color = imageLoad(_Image, ivec2(0)); }\n"
        "#endif\n";
    const auto program = Make(storageProgram);
    ASSERT_TRUE(program->IsSupported());
    const GpuProgramParameters& parameters = *program->GetParameters();

    ASSERT_EQ(parameters.buffers.size(), 4u);
    // A storage block sits in the list at its binding point. Data uses binding 2, so positions 0
    // and 1 are filled with placeholders whose first word is -1.
    for (int32_t gap = 0; gap < 2; ++gap)
    {
        EXPECT_EQ(parameters.buffers[size_t(gap)].index, 0);
        EXPECT_EQ(parameters.buffers[size_t(gap)].words[0], -1);
    }
    const BufferParameter& data = parameters.buffers[2];
    EXPECT_EQ(data.nameId, PropertyId("Data"));
    EXPECT_EQ(data.index, 2);
    // The words hold the binding and byte offset of the block's counter, here 0 and 4 from
    // Data_counter. The counter is paired by name, with the _counter ending removed.
    EXPECT_EQ(data.words[0], 0);
    EXPECT_EQ(data.words[1], 4);
    // A counter without a matching block gets its own record after the blocks, with index -1 for
    // the absent block and its binding 1 and offset 0 in the words.
    const BufferParameter& loose = parameters.buffers[3];
    EXPECT_EQ(loose.nameId, PropertyId("Loose"));
    EXPECT_EQ(loose.index, -1);
    EXPECT_EQ(loose.words[0], 1);
    EXPECT_EQ(loose.words[1], 0);

    // Eight bytes make one image record of two 32-bit integers, the name id and the image unit.
    // The unit 3 comes from the binding in the layout qualifier.
    ASSERT_EQ(parameters.imageUniforms.size(), 8u);
    int32_t image[2] = {};
    std::memcpy(image, parameters.imageUniforms.data(), sizeof(image));
    EXPECT_EQ(image[0], PropertyId("_Image"));
    EXPECT_EQ(image[1], 3);
}
