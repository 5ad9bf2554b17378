/*
 * Checks how lighting settings reach the global shader state and how they survive storage. The
 * fixture supplies a null graphics device, a global shader pass context and a settings object in
 * the manager slot, reset before each test. Most tests write fields directly, run one step such as
 * SetupFog or UpdateAmbientProbe, and read back built-in vectors, keywords or the stored probe.
 * Direct writes bypass CheckConsistency, so out-of-range values reach the step under test. Two
 * tests go through serialization instead, one from an old layout and one through a file.
 */
#include "Runtime/Camera/Settings/RenderSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

namespace
{
class RenderSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The device and the pass context must exist before a test body runs: built-in vectors are
        // read back from the first, keywords and properties from the second.
        InitializeGfxDevice(NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice));
        InitializeGlobalShaderPassContext();
        Settings().Reset();
    }
    void TearDown() override { DestroyGfxDevice(); }

    RenderSettings& Settings() { return m_Settings.Get(); }

    // Resolves the name to an index in the device's built-in vectors and reads the value held at
    // that moment, so call it after the step under test.
    static Vector4f Builtin(const char* name)
    {
        int32_t index = -1;
        EXPECT_TRUE(FindBuiltinVector(name, &index)) << name;
        return GetGfxDevice().GetBuiltinParamValues().vectors[index];
    }
    // The tolerance is absolute. Near 1 it forgives rounding, but at 10000, where neighbouring
    // floats lie about 0.001 apart, it demands an exact match.
    static void ExpectVector(const Vector4f& value, float x, float y, float z, float w, const char* what)
    {
        EXPECT_NEAR(value.x, x, 1e-5f) << what;
        EXPECT_NEAR(value.y, y, 1e-5f) << what;
        EXPECT_NEAR(value.z, z, 1e-5f) << what;
        EXPECT_NEAR(value.w, w, 1e-5f) << what;
    }
    static bool FogKeyword(int32_t keyword) { return GetGlobalShaderPassContext()->keywords.IsEnabled(keyword); }

    // As a fixture member it is built before SetUp and destroyed after TearDown, so it outlives
    // the device.
    ScopedManager<RenderSettings, kRenderSettingsSlot> m_Settings;
};
}

TEST_F(RenderSettingsTest, FogOffWritesFarDefaultsZeroParamsAndNoKeyword)
{
    // Stands for a keyword left on by earlier fog; switching fog off has to clear it, not merely
    // refrain from setting one.
    GetGlobalShaderPassContext()->keywords.Enable(kShaderKeywordFogExp);
    Settings().m_Fog = false;
    // A valid mode is set on purpose: with fog off it must have no effect on the parameters or
    // keywords.
    Settings().m_FogMode = kFogLinear;
    Settings().SetupFog();
    ExpectVector(Builtin("vorel_FogStart"), 10000, 10000, 10000, 10000, "start");
    ExpectVector(Builtin("vorel_FogEnd"), 20000, 20000, 20000, 20000, "end");
    ExpectVector(Builtin("vorel_FogDensity"), 0, 0, 0, 0, "density");
    ExpectVector(Builtin("vorel_FogParams"), 0, 0, 0, 0, "params");
    for (int32_t keyword : { kShaderKeywordFogLinear, kShaderKeywordFogExp, kShaderKeywordFogExp2 })
        EXPECT_FALSE(FogKeyword(keyword)) << keyword;
}

TEST_F(RenderSettingsTest, FogParamsAndTheOneKeywordFollowTheMode)
{
    struct Case
    {
        int32_t mode;
        float start, end, density;
        // The expected values are density / sqrt(ln 2), density / ln 2, -1 / (end - start) and end
        // / (end - start). For density 0.5 and range 10 to 20 that is 0.6005612, 0.7213475, -0.1
        // and 2, so at distance 15 the linear factor is 15 * -0.1 + 2 = 0.5.
        float params[4];
        int32_t keyword;
    };
    // The exponential cases keep the usable range 10 to 20, so their zero linear terms come from
    // the mode and not from the range guard.
    const Case cases[] = {
        { kFogLinear, 10, 20, 0.5f, { 0.6005612f, 0.7213475f, -0.1f, 2.0f }, kShaderKeywordFogLinear },
        // A range below the guard gives no linear terms rather than a division blow-up.
        { kFogLinear, 10, 10.00005f, 0.5f, { 0.6005612f, 0.7213475f, 0, 0 }, kShaderKeywordFogLinear },
        { kFogExponential, 10, 20, 0.25f, { 0.3002806f, 0.3606738f, 0, 0 }, kShaderKeywordFogExp },
        { kFogExponentialSquared, 10, 20, 1.0f, { 1.2011224f, 1.4426950f, 0, 0 }, kShaderKeywordFogExp2 },
    };
    for (const Case& c : cases)
    {
        Settings().m_Fog = true;
        Settings().m_FogMode = c.mode;
        Settings().m_LinearFogStart = c.start;
        Settings().m_LinearFogEnd = c.end;
        Settings().m_FogDensity = c.density;
        Settings().SetupFog();
        const std::string what = "mode " + std::to_string(c.mode) + " end " + std::to_string(c.end);
        ExpectVector(Builtin("vorel_FogParams"), c.params[0], c.params[1], c.params[2], c.params[3], what.c_str());
        ExpectVector(Builtin("vorel_FogStart"), c.start, c.start, c.start, c.start, what.c_str());
        // All three are checked because the cases share one context: once the linear cases have
        // run, the exponential one must also switch their keyword off.
        for (int32_t keyword : { kShaderKeywordFogLinear, kShaderKeywordFogExp, kShaderKeywordFogExp2 })
            EXPECT_EQ(FogKeyword(keyword), keyword == c.keyword) << what << " keyword " << keyword;
    }
}

TEST_F(RenderSettingsTest, CheckConsistencyClampsEveryRangedField)
{
    struct Case
    {
        int32_t resolution;
        int32_t expected;
    };
    // The resolution goes to the nearest power of two, and a tie goes up: 96 lies midway between
    // 64 and 128 and gives 128, while 95 gives 64. Results stay within 16 to 2048, so 0 and -7
    // both give 16.
    for (const Case& c : { Case { 96, 128 }, Case { 95, 64 }, Case { 5000, 2048 }, Case { 0, 16 }, Case { 128, 128 }, Case { -7, 16 } })
    {
        Settings().m_DefaultReflectionResolution = c.resolution;
        Settings().CheckConsistency();
        EXPECT_EQ(Settings().m_DefaultReflectionResolution, c.expected) << c.resolution;
    }
    Settings().m_FogDensity = 2.0f;
    Settings().m_HaloStrength = -1.0f;
    Settings().m_ReflectionBounces = 9;
    Settings().m_LinearFogStart = 10.0f;
    // Only 0.00005 above the start, so the end is moved to start + 0.01 = 10.01.
    Settings().m_LinearFogEnd = 10.00005f;
    Settings().CheckConsistency();
    EXPECT_EQ(Settings().m_FogDensity, 1.0f);
    EXPECT_EQ(Settings().m_HaloStrength, 0.0f);
    EXPECT_EQ(Settings().m_ReflectionBounces, 5);
    EXPECT_FLOAT_EQ(Settings().m_LinearFogEnd, 10.01f);
}

TEST_F(RenderSettingsTest, SkyboxModeWithoutASkyboxIsFlatFromTheSkyColour)
{
    Settings().m_AmbientMode = kAmbientSkybox;
    Settings().m_AmbientSkyColor = ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f);
    // A strong green that must not show up: it would tint the probe if skybox mode without a
    // material fell back to the three-colour ambient.
    Settings().m_AmbientEquatorColor = ColorRGBAf(0, 1, 0, 1);
    // A value the apply has to replace; finding 0, 0, 0, 1 afterwards proves the colour is
    // recomputed and not kept.
    Settings().m_IndirectSpecularColor = ColorRGBAf(3, 3, 3, 3);
    Settings().ApplySettings();
    // A copy, not a reference, because the flat update below overwrites the settings' own probe
    // and the comparison would then be of the probe with itself.
    const SphericalHarmonicsL2 skyboxProbe = Settings().GetRenderAmbientProbe();
    ExpectVector(Vector4f(Settings().m_IndirectSpecularColor.r, Settings().m_IndirectSpecularColor.g, Settings().m_IndirectSpecularColor.b,
                     Settings().m_IndirectSpecularColor.a), 0, 0, 0, 1, "indirect specular");

    Settings().m_AmbientMode = kAmbientFlat;
    Settings().UpdateAmbientProbe();
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_FLOAT_EQ(skyboxProbe.sh[i], Settings().GetRenderAmbientProbe().sh[i]) << i;
    // A flat colour lights every direction alike: only the constant terms, the colour in linear space.
    EXPECT_NEAR(skyboxProbe.GetCoefficient(0, 0), GammaToLinearSpace(0.5f), 0.01f);
    // The first index is the colour channel and the second the coefficient, so this is green's
    // constant term: 0.25 in gamma space is about 0.051 in linear.
    EXPECT_NEAR(skyboxProbe.GetCoefficient(1, 0), GammaToLinearSpace(0.25f), 0.01f);
    EXPECT_NEAR(skyboxProbe.GetCoefficient(2, 0), 1.0f, 0.01f);
    EXPECT_NEAR(skyboxProbe.GetCoefficient(0, 2), 0.0f, 1e-5f);
}

TEST_F(RenderSettingsTest, OnlyTheRadianceProbeKeepsAmbientAboveOne)
{
    Settings().m_AmbientMode = kAmbientFlat;
    // Above 1 on purpose, since a colour within 0 to 1 would not show whether the probe is
    // limited.
    Settings().m_AmbientSkyColor = ColorRGBAf(2, 2, 2, 1);
    Settings().m_UseRadianceAmbientProbe = false;
    Settings().UpdateAmbientProbe();
    EXPECT_NEAR(Settings().GetRenderAmbientProbe().GetCoefficient(0, 0), 1.0f, 0.01f);
    // Only the flag changes between the two updates, so the brighter result is due to it alone.
    // The probe is stored, hence the second update.
    Settings().m_UseRadianceAmbientProbe = true;
    Settings().UpdateAmbientProbe();
    EXPECT_NEAR(Settings().GetRenderAmbientProbe().GetCoefficient(0, 0), GammaToLinearSpace(2.0f), 1e-4f);
}

TEST_F(RenderSettingsTest, ApplyingSetsTheLightDefaultsAndTheDefaultReflection)
{
    // Mode 1 selects the custom reflection. No cubemap with the id 4242 is created here, and the
    // check expects the bare id back.
    Settings().m_DefaultReflectionMode = 1;
    Settings().m_CustomReflection = PPtr<Cubemap>(InstanceID(4242));
    Settings().m_ReflectionIntensity = 0.5f;
    Settings().ApplySettings();
    EXPECT_EQ(GetReflectionProbes().GetDefaultReflectionTexture(), 4242);
    EXPECT_EQ(GetReflectionProbes().GetDefaultReflectionIntensity(), 0.5f);

    const ShaderPropertySheet& sheet = GetGlobalShaderPassContext()->properties;
    FastPropertyName lightDir;
    lightDir.Init("_LightDir");
    const int32_t index = sheet.FindPropertyIndex(lightDir.index, kShaderPropertyVector);
    // Fatal on failure, because the index is used for the read that follows.
    ASSERT_GE(index, 0);
    float value[4];
    sheet.GetVectorAt(index, value);
    ExpectVector(Vector4f(value[0], value[1], value[2], value[3]), 0, 0, 1, 0, "_LightDir");
    // The reflection probes are not part of the fixture, so the made-up texture id is taken out
    // again before other tests run.
    GetReflectionProbes().SetDefaultReflection(0, 1.0f);
}

namespace
{
// The stored form of version 1: one ambient colour.
struct OldRenderSettings
{
    ColorRGBAf m_AmbientLight { 0.1f, 0.2f, 0.3f, 1.0f };
    float m_AmbientIntensity = 2.0f;
    // Stored as mode 1, not flat, so the flat mode expected after reading must come from the
    // conversion.
    int32_t m_AmbientMode = 1;

    // Carries the real class's name, so the old layout is presented as stored data of that class.
    static const char* GetTypeString() { return "RenderSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(m_AmbientLight, "m_AmbientLight");
        transfer.Transfer(m_AmbientIntensity, "m_AmbientIntensity");
        transfer.Transfer(m_AmbientMode, "m_AmbientMode");
    }
};
}

TEST_F(RenderSettingsTest, AVersionOneAmbientColourBecomesThreeEqualScaledColoursInFlatMode)
{
    OldRenderSettings old;
    TypeTree tree;
    // The tree describes the old layout, which lets the read match version 1 bytes to the fields
    // of the current class.
    BuildTypeTree(old, tree);
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(old);
    ASSERT_TRUE(ReadConvertingBytes(Settings(), bytes, tree));
    EXPECT_EQ(Settings().m_AmbientMode, kAmbientFlat);
    // Each colour is the old one times the intensity 2: 0.1, 0.2, 0.3 become 0.2, 0.4, 0.6. Alpha
    // is scaled as well, from 1 to 2.
    for (const ColorRGBAf* color : { &Settings().m_AmbientSkyColor, &Settings().m_AmbientEquatorColor, &Settings().m_AmbientGroundColor })
        ExpectVector(Vector4f(color->r, color->g, color->b, color->a), 0.2f, 0.4f, 0.6f, 2.0f, "ambient colour");
}

TEST_F(RenderSettingsTest, SettingsFromTheDataBuilderReadBackEqual)
{
    RenderSettings* written = static_cast<RenderSettings*>(Object::Produce(&RenderSettings::s_TypeRecord, &RenderSettings::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    written->Reset();
    // Every value set here differs from its default, so a field that was not stored or not read
    // back cannot pass by accident.
    written->m_Fog = true;
    written->m_FogMode = kFogLinear;
    written->m_LinearFogEnd = 55.0f;
    // The last of the probe's 27 floats, nine for each of three colours, so a probe cut short in
    // storage would be noticed.
    written->m_AmbientProbe.sh[26] = 0.75f;
    written->m_DefaultReflectionResolution = 256;
    written->m_UseRadianceAmbientProbe = true;
    TemporaryFolder folder;
    const std::string path = folder.Child("scene.assets");
    SerializedFileWriter writer;
    writer.AddObject(1, *written);
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));
    // Destroyed before the read, so the values checked below can come only from the file.
    Object::DestroySingleObject(written);

    // The local id 1 must be the one given to AddObject above.
    const InstanceID id = GetPersistentManager().GetInstanceIDFromPathAndLocalID(path.c_str(), 1);
    RenderSettings* read = dynamic_cast<RenderSettings*>(GetPersistentManager().ReadObject(id));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->m_Fog);
    EXPECT_EQ(read->m_FogMode, kFogLinear);
    EXPECT_EQ(read->m_LinearFogEnd, 55.0f);
    EXPECT_EQ(read->m_AmbientProbe.sh[26], 0.75f);
    EXPECT_EQ(read->m_DefaultReflectionResolution, 256);
    EXPECT_TRUE(read->m_UseRadianceAmbientProbe);
    Object::DestroySingleObject(read);
    // Releases the file before the temporary folder goes out of scope.
    GetPersistentManager().UnloadStream(path.c_str(), true);
}

TEST_F(RenderSettingsTest, AmbientSetUpWritesTheHalvedSkyAndTheStoredColours)
{
    // In linear space the sky colour would be linearised before halving, and the numbers below
    // would not hold.
    ASSERT_NE(GetActiveColorSpace(), 1) << "the expectations are for gamma space";
    Settings().m_AmbientSkyColor = ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f);
    Settings().m_AmbientGroundColor = ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f);
    Settings().m_SubtractiveShadowColor = ColorRGBAf(0.3f, 0.2f, 0.1f, 1.0f);
    // Kept as set because SetupAmbient only writes the stored colour; ApplySettings would
    // recompute it first.
    Settings().m_IndirectSpecularColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    Settings().SetupAmbient();
    // Half the sky colour, alpha included: 0.8 becomes 0.4. The sky vector checked next holds the
    // same colour unhalved.
    ExpectVector(Builtin("glstate_lightmodel_ambient"), 0.1f, 0.2f, 0.3f, 0.4f, "light model ambient");
    ExpectVector(Builtin("vorel_AmbientSky"), 0.2f, 0.4f, 0.6f, 0.8f, "sky");
    ExpectVector(Builtin("vorel_AmbientGround"), 0.1f, 0.1f, 0.1f, 1.0f, "ground");
    ExpectVector(Builtin("vorel_ShadowColor"), 0.3f, 0.2f, 0.1f, 1.0f, "shadow colour");
    ExpectVector(Builtin("vorel_IndirectSpecColor"), 0.5f, 0.5f, 0.5f, 1.0f, "indirect specular");
}
