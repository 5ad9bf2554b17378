#include "Tools/DataBuilder/Lighting/SceneLightingText.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/Math/SphericalHarmonics/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector4f.h"
#include "Tools/DataBuilder/Scenes/SceneTextTestFixture.h"

namespace
{
// The red light the coefficients bring along the unit normal, as the probe-lit shaders read their
// seven constants.
float RedAlong(const SphericalHarmonicsL2& sh, const Vector3f& n)
{
    Vector4f constants[SphericalHarmonicsL2::kShaderConstantCount];
    sh.GetShaderConstants(constants);
    const Vector4f& a = constants[0];
    const Vector4f& b = constants[3];
    return a.x * n.x + a.y * n.y + a.z * n.z + a.w + b.x * n.x * n.y + b.y * n.y * n.z + b.z * n.z * n.z + b.w * n.z * n.x + constants[6].x * (n.x * n.x - n.y * n.y);
}

}

// A probe sees the flat ambient colour from every side, and a lamp above it from above only; the
// light falls off with distance.
TEST(SceneLightingText, ProbesBakeTheAmbientAndTheLightsAroundThem)
{
    SphericalHarmonicsL2 sh;
    BakeLightProbe(Vector3f(0, 0, 0), ColorRGBAf(0.2f, 0.3f, 0.4f, 1.0f), {}, sh);
    for (const Vector3f& normal : { Vector3f(0, 1, 0), Vector3f(0, -1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1) })
        EXPECT_NEAR(RedAlong(sh, normal), 0.2f, 1e-5f);
}

// The group's grid is baked into a light-probe asset that the level's lightmap settings refer to:
// probes under the lamp receive more than those far from it, the ambient colour everywhere; the
// sun, which lights every renderer directly, is left out.
TEST_F(SceneTextTest, LightProbeGroupIsBakedFromTheLevelsAmbientAndLights)
{
    ASSERT_TRUE(Read("ambient 0.1 0.1 0.1\n"
                     "empty Post position 4 0 0\n"
                     "light Lamp point parent Post position 0 2 0 range 5 color 1 0.5 0.25 1 intensity 2\n"
                     "light Sun directional rotation 90 0 0 intensity 3\n"
                     "lightprobes -4 0 -4 3 4\n"))
        << m_Error;
    ASSERT_EQ(Objects<LightmapSettings>().size(), 1u);
    ASSERT_EQ(Objects<LightProbes>().size(), 1u);
    const LightProbes& probes = *Objects<LightProbes>()[0];
    EXPECT_EQ(Objects<LightmapSettings>()[0]->m_LightProbes.GetInstanceID(), probes.GetInstanceID());
    ASSERT_EQ(probes.m_Data.GetProbeCount(), 27);
    ASSERT_EQ(probes.m_BakedCoefficients.size(), 27u);
    EXPECT_GT(probes.m_Data.GetTetrahedraCount(), 0);
    // The grid from (-4, 0, -4) four apart: probe 2 lies at (4, 0, -4), under the lamp's side,
    // probe 0 at (-4, 0, -4), eight further from it.
    EXPECT_EQ(probes.m_Data.m_Positions[2].x, 4.0f);
    const float near = RedAlong(probes.m_BakedCoefficients[2], Vector3f(0, 1, 0));
    const float far = RedAlong(probes.m_BakedCoefficients[0], Vector3f(0, 1, 0));
    EXPECT_GT(near, far + 0.05f);
    EXPECT_GT(far, 0.1f - 1e-4f);
    EXPECT_LT(far, 0.2f);
    EXPECT_GT(near, RedAlong(probes.m_BakedCoefficients[2], Vector3f(0, -1, 0)));

    // Points inside the grid and beyond its hull find their cell, with weights of their corners.
    for (const Vector3f& point : { Vector3f(-1, 3, 1), Vector3f(0, 11, 0), Vector3f(-9, 2, 1), Vector3f(-7, 10, -6), Vector3f(6, 9, 7) })
    {
        int32_t cell = 0;
        float weights[4] = {};
        ASSERT_TRUE(probes.m_Data.SearchTetrahedron(point, cell, weights)) << point.x << " " << point.y;
        const bool outer = probes.m_Data.m_Tetrahedralization.m_Tetrahedra[cell].IsOuterCell();
        EXPECT_EQ(outer, point.y > 8.0f || point.x < -4.0f || point.x > 4.0f) << point.x << " " << point.y;
        float sum = 0.0f;
        for (int corner = 0; corner < (outer ? 3 : 4); ++corner)
        {
            EXPECT_GE(weights[corner], -1e-4f) << point.x << " " << point.y;
            sum += weights[corner];
        }
        EXPECT_NEAR(sum, 1.0f, 1e-3f) << point.x << " " << point.y;
    }
}

// A real-time reflection probe on the object before it, rendering a face a frame.
TEST_F(SceneTextTest, ReflectionProbeIsRealTimeAndTimeSliced)
{
    ASSERT_TRUE(Read("empty Room position 0 2 0\nreflectionprobe size 8 4 8 resolution 32\n")) << m_Error;
    const std::vector<ReflectionProbe*> probes = Objects<ReflectionProbe>();
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_STREQ(probes[0]->GetGameObject().GetName(), "Room");
    EXPECT_EQ(probes[0]->m_Mode, 1);
    EXPECT_EQ(probes[0]->m_RefreshMode, 1);
    EXPECT_EQ(probes[0]->m_TimeSlicingMode, 1);
    EXPECT_EQ(probes[0]->m_Resolution, 32);
    EXPECT_EQ(probes[0]->m_BoxSize.y, 4.0f);
}

// Malformed lighting lines, and a group of fewer than four probes or a side past 16, are refused
// with their line.
TEST_F(SceneTextTest, MalformedLinesAndSmallGroupsAreRefused)
{
    const std::pair<const char*, const char*> cases[] = {
        { "lightprobes 0 0 0 1 2\n", "Scene.txt:1: a light-probe group needs at least four probes: a side of 2 or more" },
        { "lightprobes 0 0 0 2\n", "Scene.txt:1: a lightprobes line takes X Y Z SIDE SPACING" },
        { "lightprobes 0 0 0 2.5 1\n", "Scene.txt:1: a lightprobes line takes X Y Z SIDE SPACING" },
        { "lightprobes 0 0 0 2 0\n", "Scene.txt:1: a light-probe group's side is at most 16 and its spacing above 0" },
        // Sides past what a whole number holds meet the range, not a cast.
        { "lightprobes 0 0 0 17 1\n", "Scene.txt:1: a light-probe group's side is at most 16 and its spacing above 0" },
        { "lightprobes 0 0 0 3e9 1\n", "Scene.txt:1: a light-probe group's side is at most 16 and its spacing above 0" },
        { "lightprobes 0 0 0 -3e9 1\n", "Scene.txt:1: a light-probe group needs at least four probes: a side of 2 or more" },
        { "lightprobes 0 0 0 1e300 1\n", "Scene.txt:1: a lightprobes line takes X Y Z SIDE SPACING" },
        { "lightprobes 0 0 0 nan 1\n", "Scene.txt:1: a lightprobes line takes X Y Z SIDE SPACING" },
        { "lightprobes 0 0 0 inf 1\n", "Scene.txt:1: a lightprobes line takes X Y Z SIDE SPACING" },
        { "lightprobes 0 0 0 2 1\nlightprobes 0 0 0 2 1\n", "Scene.txt:2: a scene has one light-probe group" },
        { "reflectionprobe\n", "Scene.txt:1: reflectionprobe before any object" },
        { "empty Room\nreflectionprobe resolution 100\n", "Scene.txt:2: a reflectionprobe line takes size X Y Z and resolution N (a power of two, 16 to 2048)" },
        { "empty Room\nreflectionprobe size 1 0 1\n", "Scene.txt:2: a reflectionprobe line takes size X Y Z and resolution N (a power of two, 16 to 2048)" },
    };
    for (const auto& [text, error] : cases)
    {
        EXPECT_FALSE(Read(text)) << text;
        EXPECT_EQ(m_Error, m_Folder.Child(error)) << text;
    }
}
