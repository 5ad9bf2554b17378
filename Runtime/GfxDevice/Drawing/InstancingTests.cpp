/*
 * Checks how the instancing flags are derived, how a per-pass layout is built from shader
 * parameters, when a property sheet fits such a layout and how a draw's mode goes into its render
 * word. Small makers turn literal names, offsets and types into constant buffers, the fixture
 * passes these to BuildPropsLayout, and the tests read the resulting layout. The flags are
 * process-wide and decide how a layout counts its instances, so the test of instance counts sets
 * them before it builds. The fixture puts them back after each test.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/Drawing/Instancing.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Programs/GpuProgramParameters.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
// The offset counts from the start of the struct, not of the buffer: member 0 of a struct placed
// at 65530 lies at byte 65530 of the buffer.
struct MemberSpec
{
    const char* name;
    int32_t offset;
    int32_t type;
    uint8_t rows;
    uint8_t columns;
};

// Names become ids because the layout identifies properties by id. Members keep the order in which
// they are listed, so a test can hand them over out of offset order and check the sorting.
StructParameter MakeStruct(const char* name, int32_t offset, int32_t stride, int32_t arraySize, std::initializer_list<MemberSpec> members)
{
    StructParameter structParameter;
    structParameter.nameId = GetPropertyNameID(name);
    structParameter.offset = offset;
    structParameter.stride = stride;
    // Zero makes a struct that is no array, which the layout refuses.
    structParameter.arraySize = arraySize;
    for (const MemberSpec& member : members)
        structParameter.members.push_back(StructMember { GetPropertyNameID(member.name), member.offset, member.type, member.rows, member.columns });
    return structParameter;
}

// The size is not derived from the structs, so a test can place a struct's values past the end of
// the buffer it declares.
ConstantBuffer MakeInstancingBuffer(const char* name, int32_t size, std::initializer_list<StructParameter> structs)
{
    ConstantBuffer buffer;
    buffer.nameId = GetPropertyNameID(name);
    buffer.size = size;
    // This kind makes the structs a source of per-instance properties; a buffer left at its
    // default kind contributes per-draw names instead.
    buffer.kind = kConstantBufferInstancing;
    for (const StructParameter& structParameter : structs)
        buffer.structs.push_back(structParameter);
    return buffer;
}

// Serves both as a per-draw value and as a stray value inside an instancing buffer. The layout
// tests look only at its name or its presence, so the offset may repeat.
ValueParameter MakeValue(const char* name, int32_t offset)
{
    return ValueParameter { GetPropertyNameID(name), offset, 0, kShaderParamFloat, 1, 4, 0 };
}

// Sets just the two capabilities on which the flags and the largest instancing buffer depend here.
GraphicsCaps MakeCaps(bool instancing, int32_t maxBlock)
{
    GraphicsCaps caps;
    caps.shaderCapabilities = instancing ? kShaderCapabilityInstancing : 1u;
    caps.maxUniformBlockSize = maxBlock;
    return caps;
}

// Guards the process-wide flags around each test and owns the layout under test. Tests that set no
// flags run with those of the device, so their expectations must hold under any flags.
class InstancingLayoutTest : public testing::Test
{
protected:
    // The flags of the device the tests run beside come back afterwards.
    void SetUp() override { m_WasEnabled = Instancing::IsEnabled(); }
    void TearDown() override
    {
        // The order matters: InitFlags derives the flags afresh from the real capabilities, and
        // only then can SetEnabled clear them again if instancing was off before the test.
        Instancing::InitFlags();
        if (!m_WasEnabled)
            Instancing::SetEnabled(false);
    }

    // Takes the parameter sets in stage order; a null entry stands for a stage without a program.
    void Build(std::initializer_list<const GpuProgramParameters*> parameters)
    {
        std::vector<const GpuProgramParameters*> list(parameters);
        Instancing::BuildPropsLayout(layout, list.data(), static_cast<int32_t>(list.size()), nullptr);
    }

    // A test may build into it several times; each build has to start over, since the expected
    // property counts are those of the last build alone.
    Instancing::PropsLayout layout;
    bool m_WasEnabled = false;
};

// Walks through the conditions one by one: no instancing clears every flag, a block size of 0
// leaves only the enabled bit, and the renderer decides about runtime sizing, buckets and exact
// sizes.
TEST_F(InstancingLayoutTest, FlagsFollowTheCapabilitiesAndTheRenderer)
{
    using namespace Instancing;
    struct Case
    {
        bool instancing;
        int32_t maxBlock;
        int32_t renderer;
        // The last two rows differ only in the renderer id, 23 against 24, and so show that
        // runtime sizing is granted by renderer and not by block size alone.
        uint32_t flags;
    } cases[] = {
        { false, 65536, kGfxRendererMetal, 0 },
        { true, 65536, kGfxRendererMetal, kFlagEnabled | kFlagRuntimeSized | kFlagExactSizes },
        { true, 16384, kGfxRendererOpenGLES3x, kFlagEnabled | kFlagRuntimeSized | kFlagCountBuckets },
        { true, 16384, kGfxRendererOpenGLES20, kFlagEnabled },
        { true, 0, kGfxRendererMetal, kFlagEnabled },
        { true, 65536, 23, kFlagEnabled | kFlagRuntimeSized },
        { true, 65536, 24, kFlagEnabled },
    };
    for (const Case& c : cases)
    {
        InitFlagsFor(MakeCaps(c.instancing, c.maxBlock), c.renderer);
        EXPECT_EQ(GetFlags(), c.flags) << c.renderer << " " << c.maxBlock;
        EXPECT_EQ(IsEnabled(), c.instancing);
        // Buckets are expected in one row only, the one whose flags include kFlagCountBuckets.
        EXPECT_EQ(UsesInstanceCountBuckets(), c.renderer == kGfxRendererOpenGLES3x);
    }
    // A limit of 1 MB is cut to 64 KB; without instancing the same limit gives 0.
    InitFlagsFor(MakeCaps(true, 1 << 20), kGfxRendererMetal);
    EXPECT_EQ(GetMaxConstantBufferSize(), 65536u);
    InitFlagsFor(MakeCaps(false, 1 << 20), kGfxRendererMetal);
    EXPECT_EQ(GetMaxConstantBufferSize(), 0u);
}

TEST_F(InstancingLayoutTest, TheSmallestArrayBoundsTheInstancesUnlessTheArraysAreRuntimeSized)
{
    // This renderer gets no runtime sizing, so the array sizes declared in the shader bound the
    // draw.
    Instancing::InitFlagsFor(MakeCaps(true, 65536), kGfxRendererOpenGLES20);
    GpuProgramParameters vertex, fragment;
    // The arrays fill their buffers exactly: 500 x 64 = 32000 bytes here and 250 x 16 = 4000 bytes
    // below. The smaller count, 250, must win although it comes second.
    vertex.constantBuffers.push_back(MakeInstancingBuffer("VorelInstancingA", 32000,
        { MakeStruct("PerDraw0", 0, 64, 500, { { "vorel_ObjectToWorldArray", 0, kShaderParamFloat, 4, 4 } }) }));
    fragment.constantBuffers.push_back(MakeInstancingBuffer("VorelInstancingB", 4000,
        { MakeStruct("PerDraw1", 0, 16, 250, { { "_Color", 0, kShaderParamFloat, 1, 4 } }) }));
    // The null in the middle is skipped without taking up a buffer position, so the fragment
    // buffer becomes number 1.
    Build({ &vertex, nullptr, &fragment });
    EXPECT_EQ(layout.runtimeSized, 0);
    EXPECT_EQ(layout.maxInstances, 250u);
    ASSERT_EQ(layout.cbKeys.size(), 2u);
    EXPECT_EQ(layout.cbKeys[0], vertex.constantBuffers[0].GetKey());
    ASSERT_EQ(layout.properties.size(), 2u);
    EXPECT_EQ(layout.properties[0].builtin, Instancing::kBuiltinObjectToWorld);
    EXPECT_EQ(layout.properties[0].GetKind(), Instancing::kKindMatrix);
    // 4 rows x 4 columns.
    EXPECT_EQ(layout.properties[0].components, 16);
    EXPECT_EQ(layout.properties[1].cb, 1);
    EXPECT_EQ(layout.properties[1].builtin, Instancing::kNotBuiltin);
    EXPECT_EQ(layout.builtinMask, 1u << Instancing::kBuiltinObjectToWorld);

    // One struct of two elements per buffer may be resized: the largest buffer decides.
    Instancing::InitFlagsFor(MakeCaps(true, 65536), kGfxRendererMetal);
    GpuProgramParameters sized;
    sized.constantBuffers.push_back(MakeInstancingBuffer("VorelInstancingC", 128,
        { MakeStruct("PerDraw0", 0, 64, 2, { { "_Color", 0, kShaderParamFloat, 1, 4 } }) }));
    Build({ &sized });
    EXPECT_EQ(layout.runtimeSized, 1);
    // The declared size of two no longer counts: 65536 bytes / 64 bytes per instance = 1024.
    EXPECT_EQ(layout.maxInstances, 1024u);
    ASSERT_EQ(layout.cbLastProperty.size(), 1u);
    EXPECT_EQ(layout.cbLastProperty[0], 0u);

    // A last property past the largest buffer leaves no room for one instance: no instancing.
    GpuProgramParameters full;
    // The first value would end at 65530 + 16 = 65546, ten bytes past the 65536 available.
    full.constantBuffers.push_back(MakeInstancingBuffer("VorelInstancingD", 65536,
        { MakeStruct("PerDraw0", 65530, 64, 2, { { "_Color", 0, kShaderParamFloat, 1, 4 } }) }));
    Build({ &full });
    EXPECT_EQ(layout.maxInstances, Instancing::kNoInstancing);
}

// The built-ins for SHAr, SHAg and SHAb are consecutive in the table, so they can form a group. It
// needs their values to be back to back and of one type; the three cases keep both conditions,
// break the first, then the second.
TEST_F(InstancingLayoutTest, BuiltinArraysTakeTheirPlainNamesAndFormGroupsWhenAdjacent)
{
    struct Case
    {
        // At 32 the third value follows directly on the second, which covers bytes 16 to 31; at 48
        // there is a gap of 16 bytes.
        int32_t thirdOffset;
        int32_t thirdType;
        bool group;
    } cases[] = { { 32, kShaderParamFloat, true }, { 48, kShaderParamFloat, false }, { 32, kShaderParamHalf, false } };
    for (const Case& c : cases)
    {
        GpuProgramParameters parameters;
        // The third member is listed first, so the expected positions below hold only if the
        // layout sorts by offset.
        parameters.constantBuffers.push_back(MakeInstancingBuffer("VorelInstancing", 6400, { MakeStruct("PerDraw", 0, 64, 100, {
            { "vorel_SHAbArray", c.thirdOffset, c.thirdType, 1, 4 },
            { "vorel_SHArArray", 0, kShaderParamFloat, 1, 4 },
            { "vorel_SHAgArray", 16, kShaderParamFloat, 1, 4 },
        }) }));
        Build({ &parameters });
        ASSERT_EQ(layout.properties.size(), 3u);
        EXPECT_EQ(layout.properties[0].nameId, GetPropertyNameID("vorel_SHAr"));
        EXPECT_EQ(layout.properties[0].builtin, Instancing::kBuiltinSHAr);
        EXPECT_EQ(layout.properties[2].builtin, Instancing::kBuiltinSHAb);
        EXPECT_EQ(layout.properties[0].stride, 64);
        // Bits 3, 4 and 5: 8 + 16 + 32 = 0x38. The mask reports presence and so stays the same
        // when the group is broken.
        EXPECT_EQ(layout.builtinMask, 0x38u);
        EXPECT_EQ((layout.groupMask >> Instancing::kBuiltinSHAr) & 1u, c.group ? 1u : 0u) << c.thirdOffset;
        // Built-ins are not per-draw names.
        EXPECT_TRUE(layout.propertyKinds.empty());
    }
}

// Mixes loose values, a plain buffer and an instancing buffer in one parameter set to see which
// names survive and with which kind.
TEST_F(InstancingLayoutTest, MembersGetTheirKindAndTypeAndUnsupportedOrDuplicateOnesAreDropped)
{
    GpuProgramParameters parameters;
    parameters.values.push_back(MakeValue("_Glossiness", 0));
    // The same name is also a member of the instancing struct below, where it must win over this
    // per-draw use.
    parameters.values.push_back(MakeValue("_Color", 0));
    ConstantBuffer normal;
    normal.nameId = GetPropertyNameID("PerMaterial");
    normal.values.push_back(MakeValue("_Tint", 0));
    parameters.constantBuffers.push_back(normal);
    // Three members share offset 16. The bool has an unsupported type and must not claim the
    // offset, so the half after it is kept and the last one is dropped as a duplicate.
    parameters.constantBuffers.push_back(MakeInstancingBuffer("VorelInstancing", 8000, { MakeStruct("PerDraw", 0, 80, 100, {
        { "_Color", 0, kShaderParamFloat, 1, 4 },
        { "_Flag", 16, kShaderParamBool, 1, 1 },
        { "_Shade", 16, kShaderParamHalf, 1, 1 },
        { "_Twin", 16, kShaderParamFloat, 1, 2 },
        { "_Count", 20, kShaderParamUInt, 1, 1 },
        { "_Basis", 24, kShaderParamFloat, 3, 2 },
    }) }));
    Build({ &parameters });
    ASSERT_EQ(layout.properties.size(), 4u);
    // Kinds follow the shape: one component is a scalar, one row of four a vector, and 3 x 2 a
    // matrix with 6 components. The unsigned integer is stored as kDataInt32.
    struct Expected
    {
        const char* name;
        uint16_t offset;
        Instancing::DataType type;
        Instancing::PropertyKind kind;
        uint8_t components;
    } expected[] = {
        { "_Color", 0, Instancing::kDataFloat32, Instancing::kKindVector, 4 },
        { "_Shade", 16, Instancing::kDataFloat16, Instancing::kKindScalar, 1 },
        { "_Count", 20, Instancing::kDataInt32, Instancing::kKindScalar, 1 },
        { "_Basis", 24, Instancing::kDataFloat32, Instancing::kKindMatrix, 6 },
    };
    for (size_t i = 0; i < 4; ++i)
    {
        const Instancing::InstancedProperty& property = layout.properties[i];
        EXPECT_EQ(property.nameId, GetPropertyNameID(expected[i].name));
        EXPECT_EQ(property.offset, expected[i].offset);
        EXPECT_EQ(property.GetDataType(), expected[i].type) << expected[i].name;
        EXPECT_EQ(property.GetKind(), expected[i].kind) << expected[i].name;
        EXPECT_EQ(property.components, expected[i].components);
    }
    // Sorted by name, one entry each; "_Color" read both ways keeps its per-instance kind.
    const struct { const char* name; int32_t kind; } kinds[] = {
        { "_Color", Instancing::kKindVector }, { "_Glossiness", Instancing::kKindPerDraw }, { "_Tint", Instancing::kKindPerDraw },
        { "_Basis", Instancing::kKindMatrix }, { "_Flag", -1 }, { "_Twin", -1 },
    };
    for (const auto& k : kinds)
    {
        const Instancing::PropertyKindEntry* entry = Instancing::FindPropertyKind(layout, GetPropertyNameID(k.name));
        if (k.kind < 0)
        {
            EXPECT_EQ(entry, layout.propertyKinds.end()) << k.name;
            continue;
        }
        ASSERT_NE(entry, layout.propertyKinds.end()) << k.name;
        EXPECT_EQ(entry->kind, k.kind) << k.name;
    }
    // Four surviving members plus two per-draw names; the second use of "_Color" adds none.
    EXPECT_EQ(layout.propertyKinds.size(), 6u);
    for (size_t i = 1; i < layout.propertyKinds.size(); ++i)
        EXPECT_LT(layout.propertyKinds[i - 1].nameId, layout.propertyKinds[i].nameId);
}

// Each refused buffer must be reported once, and with nothing left over the layout must be
// unusable for instancing.
TEST_F(InstancingLayoutTest, BuffersWithLooseValuesAndStructsThatAreNoArraysAreReportedAndIgnored)
{
    GpuProgramParameters parameters;
    ConstantBuffer loose = MakeInstancingBuffer("VorelInstancingLoose", 6400,
        { MakeStruct("PerDraw", 0, 64, 100, { { "_Color", 0, kShaderParamFloat, 1, 4 } }) });
    // One loose value rules out the whole buffer, including its otherwise valid struct.
    loose.values.push_back(MakeValue("_Stray", 0));
    parameters.constantBuffers.push_back(loose);
    parameters.constantBuffers.push_back(MakeInstancingBuffer("VorelInstancingSingle", 64,
        { MakeStruct("Single", 0, 64, 0, { { "_Color", 0, kShaderParamFloat, 1, 4 } }) }));
    // Has to exist before the build whose messages it records.
    LogRecorder log;
    Build({ &parameters });
    EXPECT_EQ(log.WithPrefix("Instancing: CB 'VorelInstancingLoose' has non-struct arrays. Ignoring.").size(), 1u);
    EXPECT_EQ(log.WithPrefix("Instancing: Ignore non-array property 'Single' declared in CB 'VorelInstancingSingle'.").size(), 1u);
    EXPECT_EQ(layout.maxInstances, Instancing::kNoInstancing);
    EXPECT_TRUE(layout.properties.empty());
}

// A sheet may hold names the layout does not know, but a known name must have the kind the layout
// reads, and per-draw names, arrays, textures and buffers rule the sheet out.
TEST_F(InstancingLayoutTest, SheetsRideAlongOnlyWithPlainValuesOfTheKindsTheLayoutReads)
{
    Instancing::InitFlagsFor(MakeCaps(true, 65536), kGfxRendererOpenGLES20);
    GpuProgramParameters parameters;
    parameters.values.push_back(MakeValue("_PerDraw", 0));
    parameters.constantBuffers.push_back(MakeInstancingBuffer("VorelInstancing", 3200, { MakeStruct("PerDraw", 0, 32, 100, {
        { "_Color", 0, kShaderParamFloat, 1, 4 },
        { "_Fade", 16, kShaderParamFloat, 1, 1 },
    }) }));
    Build({ &parameters });

    const int32_t color = GetPropertyNameID("_Color");
    const int32_t fade = GetPropertyNameID("_Fade");
    struct Case
    {
        const char* what;
        // A lambda without captures converts to this plain function pointer, which is why the ids
        // come in as arguments.
        void (*fill)(ShaderPropertySheet& sheet, int32_t color, int32_t fade);
        bool compatible;
    } cases[] = {
        { "empty", [](ShaderPropertySheet&, int32_t, int32_t) {}, true },
        { "instanced values", [](ShaderPropertySheet& s, int32_t c, int32_t f) { s.SetVector(c, Vector4f(1, 0, 0, 1), 0); s.SetFloat(f, 0.5f, 0); }, true },
        { "an unknown name", [](ShaderPropertySheet& s, int32_t, int32_t) { s.SetFloat(GetPropertyNameID("_Elsewhere"), 1.0f, 0); }, true },
        { "a per-draw name", [](ShaderPropertySheet& s, int32_t, int32_t) { s.SetVector(GetPropertyNameID("_PerDraw"), Vector4f(0, 0, 0, 0), 0); }, false },
        { "a vector read as a float", [](ShaderPropertySheet& s, int32_t, int32_t f) { s.SetVector(f, Vector4f(0, 0, 0, 0), 0); }, false },
        { "an array", [](ShaderPropertySheet& s, int32_t c, int32_t) { Vector4f two[2] = {}; s.SetArray(c, kShaderPropertyVector, two, 2); }, false },
        { "a texture", [](ShaderPropertySheet& s, int32_t, int32_t) { s.AddTextureProperty(ShaderTexturePropertyName(GetPropertyNameID("_MainTex")), nullptr); }, false },
        { "a buffer", [](ShaderPropertySheet& s, int32_t, int32_t) { s.SetBuffer(GetPropertyNameID("_Data"), 3, 0); }, false },
    };
    for (const Case& c : cases)
    {
        // A new sheet for each case, so that values from an earlier case cannot affect the answer.
        ShaderPropertySheet sheet(kMemTempAlloc);
        c.fill(sheet, color, fade);
        EXPECT_EQ(Instancing::IsPropertySheetCompatible(layout, sheet), c.compatible) << c.what;
    }
}

// The word starts with both mode bits set, so a case passes only if stale bits are cleared. Mode 3
// behaves like 0, while bit 40 and the low three bits must survive.
TEST(InstancingRenderModeTest, ModeBitsReplaceTheDrawModeAndKeepTheRestOfTheWord)
{
    const struct { int32_t mode; uint64_t bits; } cases[] = { { 0, 0 }, { 1, 1ull << 25 }, { 2, 1ull << 26 }, { 3, 0 } };
    for (const auto& c : cases)
    {
        uint64_t word = (1ull << 40) | (1ull << 25) | (1ull << 26) | 7;
        SetRenderModeBits(IdentityAccessor(&word), c.mode);
        EXPECT_EQ(word, (1ull << 40) | 7 | c.bits) << c.mode;
    }
}
}
