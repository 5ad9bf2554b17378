/*
 * Tests how a serialized sub-program record becomes a live variant, or is turned down, through
 * Shader::CreateGpuProgramsFromBlob. The creation tests put a test device for one renderer kind in
 * place first, adjust the graphics capabilities where the case depends on them, then build a
 * record and hand it to Created, which owns the result. They check the variant's parameters, the
 * keys the device received and the messages logged in between, so the recorder has to exist before
 * creation. The last test needs no device and checks the light mode lookup on a tag map directly.
 */
#include "Runtime/Shaders/GpuPrograms/GpuProgramCreation.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTagID.h"
#include "Runtime/Shaders/Tintrix/Program.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/ProgramTestDevice.h"
#include "Runtime/Testing/Rendering/ScopedGraphicsCaps.h"

namespace
{
const char kTextureLimit[] = "Shader '<unknown shader>' uses ";
const char kStereoSize[] = "Expected size of ";

// Frees the created variant, if any, at the end of the scope.
struct Created
{
    // In an expression such as Created(record).subProgram the temporary deletes the variant at the
    // end of the full expression, so the pointer may be compared there but not kept. Tests that
    // look inside the variant hold a named Created instead.
    explicit Created(const SerializedSubProgram& record, GpuProgramParameters::NameSet* properties = nullptr)
        : subProgram(Shader::CreateGpuProgramsFromBlob(record, properties, nullptr)) {}
    // Runs with a null pointer too, since several tests expect creation to be refused.
    ~Created() { DeleteObjectWithLabel(subProgram, kMemShader); }
    Tintrix::SubProgram* operator->() const { return subProgram; }

    Tintrix::SubProgram* subProgram;
};

// Property lists hold ids rather than strings, so a test has to turn a name into its id before
// searching for it.
int32_t PropertyId(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

TEST(GpuProgramCreation, TierAndRequirementsFilterVariantsSilently)
{
    struct Case
    {
        int32_t recordTier;
        int32_t activeTier;
        int32_t requirements;
        bool created;
    };
    // A record of tier 3 is created on active tiers 0, 1 and 2 here, while the other tiers need an
    // exact match: 1 on 1 passes, 1 on 2 and 0 on 1 do not. Requirements must be covered by the
    // capabilities set below, which hold instancing but not compute.
    const Case cases[] = {
        { 3, 0, 0, true },
        { 3, 2, 0, true },
        { 1, 1, 0, true },
        { 1, 2, 0, false },
        { 0, 1, 0, false },
        { 3, 1, kShaderCapabilityCompute, false },
        { 3, 1, kShaderCapabilityInstancing, true },
    };
    ScopedProgramTestDevice device(kGfxRendererOpenGLES3x);
    ScopedCaps caps;
    GetGraphicsCaps().shaderCapabilities = kShaderCapabilityInstancing;
    LogRecorder log;
    for (const Case& c : cases)
    {
        GetGraphicsCaps().activeTier = c.activeTier;
        SerializedSubProgram record;
        record.m_ShaderHardwareTier = c.recordTier;
        record.m_ShaderRequirements = c.requirements;
        Created created(record);
        EXPECT_EQ(c.created, created.subProgram != nullptr) << "tier " << c.recordTier << " on " << c.activeTier << ", requirements " << c.requirements;
    }
    // One recorder spans the whole loop, so this also proves that the refused cases log nothing:
    // being filtered is a normal outcome, not an error.
    EXPECT_TRUE(log.entries.empty());
}

TEST(GpuProgramCreation, UnsupportedProgramTypeGivesNoVariant)
{
    ScopedProgramTestDevice device(kGfxRendererOpenGLES3x);
    SerializedSubProgram record;
    record.m_GpuProgramType = kGpuProgramMetalVertex;
    EXPECT_EQ(nullptr, Created(record).subProgram);
    // The same record is used again with only its type changed, so the type alone accounts for the
    // first refusal.
    record.m_GpuProgramType = 0;
    EXPECT_NE(nullptr, Created(record).subProgram);
}

TEST(GpuProgramCreation, ConstantBuffersAreRoundedRegisteredAndClassified)
{
    struct Case
    {
        int32_t renderer;
        const char* name;
        int32_t size;
        int32_t expectedSize;
        int32_t expectedKind;
        bool warns;
    };
    // Sizes are rounded up to a multiple of 16 before they are compared with the expected stereo
    // sizes. So 1080 becomes 1088 and matches on Metal, while 1000 becomes 1008 and 20 becomes 32,
    // which match nothing, give a normal buffer and warn. Off Metal the stereo name means nothing
    // and no warning appears. The last name stops one letter short of the instancing prefix and
    // must stay normal.
    const Case cases[] = {
        { kGfxRendererMetal, "VorelStereoGlobals", 1080, 1088, kConstantBufferStereo, false },
        { kGfxRendererOpenGLES3x, "VorelStereoGlobals", 1080, 1088, kConstantBufferNormal, false },
        { kGfxRendererMetal, "VorelStereoGlobals", 1000, 1008, kConstantBufferNormal, true },
        { kGfxRendererMetal, "VorelStereoEyeIndices", 32, 32, kConstantBufferStereo, false },
        { kGfxRendererMetal, "VorelDrawCallInfo", 20, 32, kConstantBufferNormal, true },
        { kGfxRendererOpenGLES3x, "VorelInstancingProps", 64, 64, kConstantBufferInstancing, false },
        { kGfxRendererMetal, "VorelInstancingProps", 64, 64, kConstantBufferInstancing, false },
        { kGfxRendererOpenGLES3x, "VorelInstancin", 64, 64, kConstantBufferNormal, false },
    };
    for (const Case& c : cases)
    {
        ScopedProgramTestDevice device(c.renderer);
        LogRecorder log;
        SerializedSubProgram record;
        record.AddConstantBuffer(c.name, c.size);
        // Added after the constant buffer, the vector belongs to that buffer and not to the
        // globals, which the count of one value below confirms.
        record.AddVectorParam("_TestInBuffer", 0, 0, kShaderParamFloat, 4);
        // A binding of another name comes first, so a bind index of 3 shows that bindings are
        // matched by name and not by position.
        record.AddConstantBufferBinding("Other", 1);
        record.AddConstantBufferBinding(c.name, 3);
        Created created(record);
        ASSERT_NE(nullptr, created.subProgram) << c.name;
        const ConstantBuffer& buffer = created->GetParameters().constantBuffers[0];
        EXPECT_EQ(c.expectedSize, buffer.size) << c.name;
        EXPECT_EQ(c.expectedKind, buffer.kind) << c.name << " on " << c.renderer;
        EXPECT_EQ(3, buffer.bindIndex);
        EXPECT_EQ(1u, buffer.values.size());
        ASSERT_EQ(1u, device->constantBufferKeys.size());
        EXPECT_EQ(buffer.GetKey(), device->constantBufferKeys[0]);
        EXPECT_EQ(c.warns ? 1u : 0u, log.WithPrefix(kStereoSize).size()) << c.name;
    }
}

TEST(GpuProgramCreation, StereoSizeWarningNamesTheBufferAndBothSizes)
{
    ScopedProgramTestDevice device(kGfxRendererMetal);
    LogRecorder log;
    SerializedSubProgram record;
    // 40 is rounded up to 48 first, and the warning reports the rounded size.
    record.AddConstantBuffer("VorelStereoEyeIndex", 40);
    Created created(record);
    const std::vector<RecordedLogEntry> warnings = log.WithPrefix(kStereoSize);
    ASSERT_EQ(1u, warnings.size());
    EXPECT_EQ("Expected size of VorelStereoEyeIndex constant buffer is 16, but found 48 in shader '<unknown shader>'. Stereo rendering may not work.", warnings[0].message);
}

TEST(GpuProgramCreation, AttributeMapTakesTargetsThirteenToTwentyEightOnly)
{
    ScopedProgramTestDevice device(kGfxRendererNull);
    SerializedSubProgram record;
    // Targets 13 to 28 map to 0 to 15 by subtracting 13, so 13 gives 0 and 28 gives 15. Targets 12
    // and 29 lie just outside on either side and leave their sources at -1.
    record.m_Channels.AddChannel(0, 12);
    record.m_Channels.AddChannel(1, 13);
    record.m_Channels.AddChannel(2, 28);
    record.m_Channels.AddChannel(3, 29);
    record.m_Channels.AddChannel(14, 20);   // no such source channel
    Created created(record);
    ASSERT_NE(nullptr, created.subProgram);
    const int32_t* map = created->GetAttributeMap();
    EXPECT_EQ(-1, map[0]);
    EXPECT_EQ(0, map[1]);
    EXPECT_EQ(15, map[2]);
    EXPECT_EQ(-1, map[3]);
    for (int32_t source = 4; source < kGpuProgramAttributeCount; ++source)
        EXPECT_EQ(-1, map[source]) << source;
    // The mask is the record's whole source map, not one rebuilt from the sources that received an
    // attribute.
    EXPECT_EQ(record.m_Channels.m_SourceMap, created->GetChannelMask());
}

TEST(GpuProgramCreation, TextureParametersPastTheDeviceLimitAreReportedOnce)
{
    ScopedProgramTestDevice device(kGfxRendererNull);
    ScopedCaps caps;
    GetGraphicsCaps().maxTextureUnits = 2;
    LogRecorder log;
    SerializedSubProgram record;
    record.AddTextureParam("_TestTexA", 0, 0, false, 2);
    record.AddTextureParam("_TestTexB", 1, 1, false, 2);
    EXPECT_NE(nullptr, Created(record).subProgram) << "exactly the maximum is accepted";

    // The third texture takes the same record past the limit of 2. Creation fails both times, but
    // only one warning may be logged in total, which also shows that the accepted record logged
    // none.
    record.AddTextureParam("_TestTexC", 2, 2, false, 2);
    EXPECT_EQ(nullptr, Created(record).subProgram);
    EXPECT_EQ(nullptr, Created(record).subProgram);
    const std::vector<RecordedLogEntry> warnings = log.WithPrefix(kTextureLimit);
    ASSERT_EQ(1u, warnings.size());
    EXPECT_EQ("Shader '<unknown shader>' uses 3 texture parameters, more than the 2 supported by the current graphics device.", warnings[0].message);
}

TEST(GpuProgramCreation, OrdinaryPropertyNamesGoToThePropertyList)
{
    ScopedProgramTestDevice device(kGfxRendererNull);
    SerializedSubProgram record;
    // B is added before A, and A is used by both a vector and a texture, so three uses must leave
    // two distinct entries.
    record.AddVectorParam("_TestColorB", 0, 0, kShaderParamFloat, 4);
    record.AddVectorParam("_TestColorA", 16, 0, kShaderParamFloat, 4);
    record.AddTextureParam("_TestColorA", 0, 0, false, 2);
    record.AddSampler(7, 2);
    GpuProgramParameters::NameSet properties(kMemDynamicArray);
    Created created(record, &properties);
    ASSERT_NE(nullptr, created.subProgram);
    ASSERT_EQ(2u, properties.size());
    // Strictly ascending ids show that the list is sorted and free of duplicates, whatever the
    // order of insertion.
    EXPECT_LT(properties[0], properties[1]);
    EXPECT_TRUE(std::find(properties.begin(), properties.end(), PropertyId("_TestColorA")) != properties.end());
    ASSERT_EQ(1u, created->GetParameters().samplers.size());
    // A sampler is packed with its value in the high 32 bits and its bind point in the low 32,
    // here 7 and 2.
    EXPECT_EQ((uint64_t(7) << 32) | 2u, created->GetParameters().samplers[0]);
}

TEST(GpuProgramCreation, MissingBlobEntryWarnsOnRealDevicesOnly)
{
    const char kMissing[] = "Failed to find expected binary shader data in '<unknown shader>'.";
    SerializedSubProgram record;
    record.m_BlobIndex = 4;
    {
        ScopedProgramTestDevice device(kGfxRendererOpenGLES3x);
        LogRecorder log;
        EXPECT_NE(nullptr, Created(record).subProgram) << "the record itself still gives a variant";
        EXPECT_EQ(1u, log.WithPrefix(kMissing).size());
    }
    {
        ScopedProgramTestDevice device(kGfxRendererNull);
        LogRecorder log;
        EXPECT_NE(nullptr, Created(record).subProgram);
        EXPECT_TRUE(log.WithPrefix(kMissing).empty());
    }
}

TEST(GpuProgramCreation, LightModeComesFromTheLightModeTag)
{
    struct Case
    {
        const char* value;
        int32_t expected;
    };
    // The default of 11 is returned only when the tag is absent; an unknown value gives the
    // never-executed mode instead. The mixed-case "ForwardBase" shows that letter case does not
    // matter.
    const Case cases[] = {
        { nullptr, 11 },
        { "FORWARDADD", kShaderLightModeForwardAdd },
        { "ForwardBase", kShaderLightModeForwardBase },
        { "SRPDEFAULTUNLIT", kShaderLightModeSRPDefaultUnlit },
        { "NoSuchLightMode", kShaderLightModeNeverExecuted },
    };
    for (const Case& c : cases)
    {
        SerializedTagMap tags;
        // An unrelated tag is present in every case, so the first one tests a missing key and not
        // an empty map.
        tags.Add(ShaderTagID::Intern("RenderType"), ShaderTagID::Intern("Opaque"));
        if (c.value != nullptr)
            tags.Add(ShaderTag::LIGHTMODE, ShaderTagID::Intern(c.value));
        EXPECT_EQ(c.expected, Tintrix::GetLightModeFromTags(tags, 11)) << (c.value != nullptr ? c.value : "no tag");
    }
}
}
