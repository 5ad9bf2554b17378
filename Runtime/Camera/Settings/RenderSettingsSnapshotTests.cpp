/*
 * Checks that a snapshot copies the ambient light but only borrows the light-probe arrays. The
 * first test passes render settings without lightmap settings and the second does the reverse, so
 * each null argument of Init is covered once. The second drives one hand-made probe asset through
 * several sizes, then tests which real-time arrays the asset accepts.
 */
#include "Runtime/Camera/Settings/RenderSettingsSnapshot.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/RenderLoops/NodeLightingState.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Testing/Managers/ScopedManager.h"

TEST(RenderSettingsSnapshot, KeepsTheAppliedAmbientWithItsConstantsAndNoProbesWithoutProbeData)
{
    InitializeGfxDevice(NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice));
    {
        // The inner block ends the settings' scope before the device is destroyed.
        ScopedManager<RenderSettings, kRenderSettingsSlot> settings;
        settings.Get().Reset();
        // Flat mode takes the ambient light from the sky colour alone, so the test needs no skybox
        // material.
        settings.Get().m_AmbientMode = kAmbientFlat;
        settings.Get().m_AmbientSkyColor = ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f);
        settings.Get().UpdateAmbientProbe();

        RenderSettingsSnapshot snapshot;
        // Starting with every bit set tells cleared bits from kept ones; from zero, a call that
        // cleared nothing would pass too.
        snapshot.probeFlags = 0xFF;
        snapshot.Init(nullptr, &settings.Get());
        // Compared byte for byte, because the probe must be a plain copy with no rounding or
        // conversion.
        EXPECT_EQ(std::memcmp(&snapshot.ambientProbe, &settings.Get().GetRenderAmbientProbe(), sizeof(SphericalHarmonicsL2)), 0);
        Vector4f constants[SphericalHarmonicsL2::kShaderConstantCount];
        settings.Get().GetRenderAmbientProbe().GetShaderConstants(constants);
        for (int32_t i = 0; i < SphericalHarmonicsL2::kShaderConstantCount; ++i)
            EXPECT_EQ(snapshot.ambientSHConstants[i], constants[i]) << i;
        EXPECT_EQ(snapshot.realtimeProbeWeight, 1.0f);
        EXPECT_EQ(snapshot.lightProbeData, nullptr);
        EXPECT_EQ(snapshot.bakedCoefficients, nullptr);
        EXPECT_EQ(snapshot.probeFlags, 0xFF & ~(kLightProbesExist | kLightProbesTetrahedralized));

        // Later changes to the settings leave a taken snapshot alone.
        const float red = snapshot.ambientProbe.sh[0];
        settings.Get().m_AmbientSkyColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
        settings.Get().UpdateAmbientProbe();
        EXPECT_EQ(snapshot.ambientProbe.sh[0], red);
        // Shows that the settings' own probe did change; without this, the check above would also
        // pass if the second update had done nothing.
        EXPECT_NE(settings.Get().GetRenderAmbientProbe().sh[0], red);
    }
    DestroyGfxDevice();
}

TEST(RenderSettingsSnapshot, BorrowsTheSceneLightProbeArraysAndSetsTheirFlags)
{
    ScopedManager<LightmapSettings, kLightmapSettingsSlot> settings;
    GISettings gi = settings.Get().GetGISettings();
    // Differs from the 1.0 used when there are no lightmap settings, so finding 0.5 in the
    // snapshot proves it was read from here.
    gi.m_IndirectOutputScale = 0.5f;
    settings.Get().SetGISettings(gi);
    LightProbes* probes = static_cast<LightProbes*>(Object::Produce(&LightProbes::s_TypeRecord, &LightProbes::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    // Declared outside the loop because the asset keeps a pointer to this very array, which must
    // stay alive while it is attached.
    dynamic_array<SphericalHarmonicsL2> realtime(kMemTempAlloc);

    const uint8_t kOtherBits = 0xF0;
    struct Case
    {
        const char* name;
        bool asset;
        int32_t probeCount;
        int32_t tetrahedra;
        uint8_t flags;
    };
    // The four cases follow the two conditions in turn: an asset with at least one probe sets the
    // first bit, and at least one tetrahedron the second. One tetrahedron is enough, since only
    // the count is looked at.
    const Case cases[] = {
        { "no asset", false, 0, 0, kOtherBits },
        { "no probes", true, 0, 0, kOtherBits },
        { "no tetrahedra", true, 4, 0, kOtherBits | kLightProbesExist },
        { "tessellated", true, 4, 1, kOtherBits | kLightProbesExist | kLightProbesTetrahedralized },
    };
    for (const Case& c : cases)
    {
        probes->m_Data.m_Positions.resize_initialized(static_cast<size_t>(c.probeCount));
        probes->m_BakedCoefficients.resize_initialized(static_cast<size_t>(c.probeCount));
        probes->m_BakedLightOcclusion.resize_initialized(static_cast<size_t>(c.probeCount));
        probes->m_Data.m_Tetrahedralization.m_Tetrahedra.resize_initialized(static_cast<size_t>(c.tetrahedra));
        realtime.resize_initialized(static_cast<size_t>(c.probeCount));
        // Must follow the resizing of the positions, because an array whose length differs from
        // the probe count is refused.
        probes->SetRealtimeCoefficients(&realtime);
        settings.Get().m_LightProbes = c.asset ? probes : nullptr;

        RenderSettingsSnapshot snapshot;
        // Both probe bits start set, so the first two cases prove that a stale bit is cleared and
        // the third that the tetrahedra bit goes alone.
        snapshot.probeFlags = kOtherBits | kLightProbesExist | kLightProbesTetrahedralized;
        snapshot.Init(&settings.Get(), nullptr);
        EXPECT_EQ(snapshot.realtimeProbeWeight, 0.5f) << c.name;
        EXPECT_EQ(snapshot.probeFlags, c.flags) << c.name;
        // The asset alone does not decide: with an asset of zero probes, null pointers and zero
        // counts are expected, just as with no asset.
        const bool lent = c.probeCount > 0;
        // Borrowed, never copied: the pointers are the asset's own arrays.
        EXPECT_EQ(snapshot.lightProbeData, lent ? &probes->m_Data : nullptr) << c.name;
        EXPECT_EQ(snapshot.bakedCoefficients, lent ? probes->m_BakedCoefficients.data() : nullptr) << c.name;
        EXPECT_EQ(snapshot.bakedLightOcclusion, lent ? probes->m_BakedLightOcclusion.data() : nullptr) << c.name;
        EXPECT_EQ(snapshot.realtimeCoefficients, lent ? realtime.data() : nullptr) << c.name;
        const uint32_t lentCount = lent ? static_cast<uint32_t>(c.probeCount) : 0u;
        EXPECT_EQ(snapshot.bakedCoefficientCount, lentCount) << c.name;
        EXPECT_EQ(snapshot.bakedLightOcclusionCount, lentCount) << c.name;
        EXPECT_EQ(snapshot.realtimeCoefficientCount, lentCount) << c.name;
    }

    // Real-time coefficients that do not match the probe count are refused; null always detaches.
    ASSERT_EQ(probes->GetRealtimeCoefficients(), &realtime);
    dynamic_array<SphericalHarmonicsL2> wrongSize(kMemTempAlloc);
    // The last case left the asset with 4 probes, so 3 coefficients do not fit and the array
    // attached before must stay.
    wrongSize.resize_initialized(3);
    probes->SetRealtimeCoefficients(&wrongSize);
    EXPECT_EQ(probes->GetRealtimeCoefficients(), &realtime);
    probes->SetRealtimeCoefficients(nullptr);
    EXPECT_EQ(probes->GetRealtimeCoefficients(), nullptr);
    // Detached before the asset is destroyed, so the settings do not go on referring to a dead
    // object.
    settings.Get().m_LightProbes = nullptr;
    Object::DestroySingleObject(probes);
}
