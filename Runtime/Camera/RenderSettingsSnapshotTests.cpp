/*
 * Checks that a snapshot takes the ambient probe and its shader constants from the settings,
 * reports no light probes, and keeps its values when the settings change later.
 */
#include "Runtime/Camera/RenderSettingsSnapshot.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Camera/RenderLoops/NodeLightingState.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Testing/ScopedManager.h"

TEST(RenderSettingsSnapshot, KeepsTheAppliedAmbientWithItsConstantsAndNoProbesWithoutProbeData)
{
    // The device outlives the inner braces, so the settings are gone before DestroyGfxDevice runs.
    InitializeGfxDevice(NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice));
    {
        ScopedManager<RenderSettings, kRenderSettingsSlot> settings;
        settings.Get().Reset();
        settings.Get().m_AmbientMode = kAmbientFlat;
        settings.Get().m_AmbientSkyColor = ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f);
        settings.Get().UpdateAmbientProbe();

        RenderSettingsSnapshot snapshot;
        // Setting every bit first shows that Init clears the two probe flags and leaves the other
        // bits as they were.
        snapshot.probeFlags = 0xFF;
        // Without lightmap settings Init falls back to the weight 1.0 expected below.
        snapshot.Init(nullptr, &settings.Get());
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
        // Proves that the live probe really changed, without which the unchanged snapshot would
        // show nothing.
        EXPECT_NE(settings.Get().GetRenderAmbientProbe().sh[0], red);
    }
    DestroyGfxDevice();
}
