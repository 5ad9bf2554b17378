/*
 * Tests that a light-probe asset survives being written and read, that it lights points through a
 * render settings snapshot, and that broken sources are refused. All cases start from the same
 * probe grid, whose red term grows linearly with x. Blending between probes must therefore give
 * back the x of the point looked up, which makes the expected values easy to work out.
 */
#include "Tools/DataBuilder/Lighting/LightProbesWriter.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/Camera/Settings/RenderSettingsSnapshot.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Rendering/LightProbeTessellationFixtures.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

namespace
{
// A closed 3 x 3 x 3 grid of probes two apart whose red constant term is the probe's x.
LightProbesSource MakeGridSource()
{
    LightProbeData data;
    // Three probes a side, two apart, give 27 probes with x at 0, 2 or 4.
    BuildProbeGrid(data, 3, 2.0f);
    // Closing the hull comes before the copies below, so that they include the hull's data.
    CloseProbeHull(data);
    LightProbesSource source;
    source.name = "Courtyard probes";
    source.positions.assign(data.m_Positions.begin(), data.m_Positions.end());
    source.tetrahedra.assign(data.m_Tetrahedralization.m_Tetrahedra.begin(), data.m_Tetrahedralization.m_Tetrahedra.end());
    source.hullRays.assign(data.m_Tetrahedralization.m_HullRays.begin(), data.m_Tetrahedralization.m_HullRays.end());
    for (const Vector3f& position : source.positions)
    {
        SphericalHarmonicsL2 sh;
        sh.SetZero();
        sh.GetCoefficient(0, 0) = position.x;
        source.coefficients.push_back(sh);
    }
    return source;
}

TEST(LightProbesWriter, AWrittenAssetLoadsEqualAndLightsTheSceneThroughItsSnapshot)
{
    std::string error;
    LightProbes* written = CreateLightProbes(MakeGridSource(), error);
    ASSERT_NE(written, nullptr) << error;
    // The source gives no occlusion and no probe sets, so these are the defaults: a record per
    // probe and one set of all 27.
    ASSERT_EQ(written->m_BakedLightOcclusion.size(), 27u);
    ASSERT_EQ(written->m_Data.m_ProbeSets.size(), 1u);
    EXPECT_EQ(written->m_Data.m_ProbeSets[0].m_Size, 27);

    TemporaryFolder folder;
    const std::string path = folder.Child("lighting.assets");
    SerializedFileWriter writer;
    writer.AddObject(1, *written);
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));

    // Recording starts before the read, so errors logged while loading are caught.
    LogRecorder log;
    LightProbes* loaded = dynamic_cast<LightProbes*>(GetPersistentManager().ReadObject(GetPersistentManager().GetInstanceIDFromPathAndLocalID(path.c_str(), 1)));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(log.OfType(kLogTypeError).empty());
    EXPECT_STREQ(loaded->GetName(), "Courtyard probes");
    ASSERT_EQ(loaded->m_Data.GetTetrahedraCount(), written->m_Data.GetTetrahedraCount());
    for (int32_t i = 0; i < loaded->m_Data.GetTetrahedraCount(); ++i)
    {
        const Tetrahedron& a = loaded->m_Data.m_Tetrahedralization.m_Tetrahedra[i];
        const Tetrahedron& b = written->m_Data.m_Tetrahedralization.m_Tetrahedra[i];
        // Cells are compared byte for byte, neighbours and all.
        EXPECT_EQ(0, std::memcmp(&a, &b, sizeof(Tetrahedron))) << i;
    }
    // A default record, seen after the round trip: fully lit, with no mask channel.
    EXPECT_EQ(loaded->m_BakedLightOcclusion[5].m_Occlusion[2], 1.0f);
    EXPECT_EQ(loaded->m_BakedLightOcclusion[5].m_OcclusionMaskChannel[2], -1);

    // As the active scene's probes they reach a renderer's lighting, inside the grid and beyond it.
    ScopedManager<LightmapSettings, kLightmapSettingsSlot> settings;
    settings.Get().m_LightProbes = loaded;
    EXPECT_EQ(GetActiveLightProbes(), loaded);
    RenderSettingsSnapshot snapshot;
    snapshot.Init(&settings.Get(), nullptr);
    const Vector3f points[] = { Vector3f(1.3f, 2.2f, 0.7f), Vector3f(3.5f, 1.0f, 1.0f), Vector3f(2.0f, 7.0f, 2.0f), Vector3f(-3.0f, 1.0f, 2.0f) };
    // The first two points are inside the grid, so red is their x. The third is above the centre
    // of the top face, where x is 2, and the fourth is beyond the x = 0 face, where every probe
    // has red 0.
    const float expectedRed[] = { 1.3f, 3.5f, 2.0f, 0.0f };
    int32_t hint = -1;
    for (size_t i = 0; i < 4; ++i)
    {
        ProbeBlendCoordinates coordinates;
        ASSERT_TRUE(FindProbeBlendCoordinates(snapshot, points[i], hint, coordinates)) << i;
        // Each search starts from the cell the last one found, and the first from -1, no cell. The
        // points lie far apart, so the hint is often a poor one and the result must still hold.
        hint = coordinates.cell;
        SphericalHarmonicsL2 sh;
        InterpolateProbeSH(snapshot, coordinates, kProbeSourceBaked, sh);
        // Beyond the hull, above a face centre or off a face of equal lighting, the face lights it.
        EXPECT_NEAR(sh.GetCoefficient(0, 0), expectedRed[i], 1e-3f) << i;
    }
    // The settings let go of the probes before they are destroyed.
    settings.Get().m_LightProbes = nullptr;
    EXPECT_EQ(GetActiveLightProbes(), nullptr);
    Object::DestroySingleObject(loaded);
    Object::DestroySingleObject(written);
}

TEST(LightProbesWriter, RefusesASourceTheLookupsCouldNotWalk)
{
    LightProbesSource source = MakeGridSource();
    // Cell indices run from 0 to the count less one, so this neighbour is one past the end.
    source.tetrahedra[3].neighbors[0] = static_cast<int32_t>(source.tetrahedra.size());
    std::string error;
    EXPECT_EQ(CreateLightProbes(source, error), nullptr);
    EXPECT_NE(error.find("Courtyard probes"), std::string::npos);
    // A fresh source, so that the only fault left is the count: 26 coefficients for 27 probes.
    source = MakeGridSource();
    source.coefficients.pop_back();
    EXPECT_EQ(CreateLightProbes(source, error), nullptr);
}
}
